#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::flash {

// The flash protocol between the updater and the converter's boot loader: one UDP datagram
// per request and one per reply. Every datagram starts with a 16-byte header, integers
// little-endian:
//   0  'Q' 'F'        magic
//   2  type           request 0x01 write, 0x02 read, 0x03 go to application; reply = type | 0x80
//   3  target         0 main processor flash, 1 ESP32 flash
//   4  status         0 in requests; in replies 0 done, 1 outside the flash, 2 malformed request
//   5  reserved       0
//   6  sequence       u32, chosen by the updater; a reply repeats that of its request
//   10 address        u32 flash address
//   14 length         u16 bytes of data: written (write request) or asked for (read request)
// A write request carries `length` bytes of data after the header, a done read reply as well;
// no other datagram carries data. Requests are idempotent, so the updater resends a request
// that got no reply and ignores replies whose sequence number is not the one it waits for.

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::uint16_t kMaxChunk = 1024;  // the most data in one datagram

enum class Type : std::uint8_t { Write = 0x01, Read = 0x02, GoToApplication = 0x03 };
enum class Target : std::uint8_t { Main = 0, Esp32 = 1 };
enum class Result : std::uint8_t { Done = 0, OutsideFlash = 1, Malformed = 2 };

inline constexpr std::uint8_t kReplyBit = 0x80;

struct Packet {
  std::uint8_t type = 0;  // a Type, with kReplyBit in replies
  Target target = Target::Main;
  Result status = Result::Done;
  std::uint32_t sequence = 0;
  std::uint32_t address = 0;
  std::uint16_t length = 0;
  std::vector<std::uint8_t> data;

  bool Is_Reply() const { return (type & kReplyBit) != 0; }
};

std::vector<std::uint8_t> Encode(const Packet& packet);

// Nothing for a datagram that is not a well-formed packet: wrong magic, unknown type or
// target, or data that does not match the length as the rules above say.
std::optional<Packet> Decode(std::span<const std::uint8_t> datagram);

// The reply to `request`, with the given status and data (length then = data size for a read).
Packet Reply_To(const Packet& request, Result status, std::vector<std::uint8_t> data = {});

}  // namespace qm::flash
