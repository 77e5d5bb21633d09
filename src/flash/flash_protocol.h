#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::flash {

// The flash protocol between the updater and the converter's boot loader: one UDP datagram
// per request and one per reply. Every datagram starts with a 24-byte header, integers
// little-endian:
//   0  'Q' 'F'        magic
//   2  type           request 0x01 write, 0x02 read, 0x03 go to application, 0x04 enter the
//                     boot loader; reply = type | 0x80
//   3  target         0 main processor flash, 1 ESP32 flash
//   4  status         0 in requests; in replies 0 done, 1 outside the flash, 2 malformed
//                     request, 3 the boot loader is held by another session
//   5  window         0 in requests; in replies how many requests the device takes at once
//   6  sequence       u32, chosen by the updater; a reply repeats that of its request
//   10 address        u32 flash address
//   14 length         u16 bytes of data: written (write request) or asked for (read request)
//   16 session        u64, drawn by the updater from the system's random source once per run;
//                     a reply repeats that of its request
// A write request carries `length` bytes of data after the header, a done read reply as well;
// no other datagram carries data. Requests are idempotent, so the updater resends a request
// that got no reply and ignores every reply whose session, sequence or sender is not that
// of a request it waits for.

inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::uint16_t kMaxChunk = 1024;  // the most data in one datagram
inline constexpr std::size_t kMaxDatagram = kHeaderSize + kMaxChunk;

enum class Type : std::uint8_t { Write = 0x01, Read = 0x02, GoToApplication = 0x03, EnterBootLoader = 0x04 };
enum class Target : std::uint8_t { Main = 0, Esp32 = 1 };
enum class Result : std::uint8_t { Done = 0, OutsideFlash = 1, Malformed = 2, Busy = 3 };

inline constexpr std::uint8_t kReplyBit = 0x80;

struct Packet {
  std::uint8_t type = 0;  // a Type, with kReplyBit in replies
  Target target = Target::Main;
  Result status = Result::Done;
  std::uint8_t window = 0;
  std::uint32_t sequence = 0;
  std::uint32_t address = 0;
  std::uint16_t length = 0;
  std::uint64_t session = 0;
  std::vector<std::uint8_t> data;

  bool Is_Reply() const { return (type & kReplyBit) != 0; }
};

std::vector<std::uint8_t> Encode(const Packet& packet);

// The datagram of `header` carrying `data` instead of the header's own data, written over
// what `out` held: a sender that keeps its data elsewhere encodes each send into one buffer.
void Encode_Into(std::vector<std::uint8_t>& out, const Packet& header, std::span<const std::uint8_t> data);

// Nothing for a datagram that is not a well-formed packet: wrong magic, unknown type,
// target or status, or data that does not match the length as the rules above say.
std::optional<Packet> Decode(std::span<const std::uint8_t> datagram);

// The reply to `request`, with the given status and data (length then = data size for a read).
Packet Reply_To(const Packet& request, Result status, std::vector<std::uint8_t> data = {});

}  // namespace qm::flash
