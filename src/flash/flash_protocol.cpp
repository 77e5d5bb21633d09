/*
 * Converts between Packet values and datagram bytes. Encode_Into appends the header fields in the
 * order and widths that Decode reads back at fixed offsets, so both must change together. Encoding
 * checks nothing, while Decode returns a packet only after every check has passed.
 */
#include "flash/flash_protocol.h"

namespace qm::flash {
namespace {

constexpr std::uint8_t kMagic0 = 'Q';
constexpr std::uint8_t kMagic1 = 'F';

// Lowest byte first: 0x0102 in two bytes becomes 02 01.
void Put_Le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t Get_Le(std::span<const std::uint8_t> in, std::size_t offset, int bytes) {
  std::uint64_t value = 0;
  // Widened before the shift: the session's last byte moves up 56 bits, too far for an int.
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[offset + i]) << (8 * i);
  return value;
}

bool Carries_Data(std::uint8_t type, Result status) {
  if (type == static_cast<std::uint8_t>(Type::Write)) return true;
  // A failed read reply carries no data, even when its length is not 0.
  return type == (static_cast<std::uint8_t>(Type::Read) | kReplyBit) && status == Result::Done;
}

bool Is_Known_Type(std::uint8_t type) {
  const std::uint8_t request = type & static_cast<std::uint8_t>(~kReplyBit);
  return request >= static_cast<std::uint8_t>(Type::Write) &&
         request <= static_cast<std::uint8_t>(Type::EnterBootLoader);
}

}  // namespace

void Encode_Into(std::vector<std::uint8_t>& out, const Packet& header, std::span<const std::uint8_t> data) {
  out.assign({kMagic0, kMagic1, header.type, static_cast<std::uint8_t>(header.target),
              static_cast<std::uint8_t>(header.status), header.window});
  out.reserve(kHeaderSize + data.size());
  Put_Le(out, header.sequence, 4);
  Put_Le(out, header.address, 4);
  // Taken from the header, not from data.size(): the caller must keep the two equal, or Decode
  // refuses the datagram.
  Put_Le(out, header.length, 2);
  Put_Le(out, header.session, 8);
  out.insert(out.end(), data.begin(), data.end());
}

std::vector<std::uint8_t> Encode(const Packet& packet) {
  std::vector<std::uint8_t> out;
  Encode_Into(out, packet, packet.data);
  return out;
}

std::optional<Packet> Decode(std::span<const std::uint8_t> datagram) {
  // The size is tested first, so every fixed header offset read below exists.
  if (datagram.size() < kHeaderSize || datagram[0] != kMagic0 || datagram[1] != kMagic1) return std::nullopt;
  Packet packet;
  packet.type = datagram[2];
  if (!Is_Known_Type(packet.type) || datagram[3] > static_cast<std::uint8_t>(Target::Esp32) ||
      datagram[4] > static_cast<std::uint8_t>(Result::Busy)) {
    return std::nullopt;
  }
  packet.target = static_cast<Target>(datagram[3]);
  packet.status = static_cast<Result>(datagram[4]);
  packet.window = datagram[5];
  packet.sequence = static_cast<std::uint32_t>(Get_Le(datagram, 6, 4));
  packet.address = static_cast<std::uint32_t>(Get_Le(datagram, 10, 4));
  packet.length = static_cast<std::uint16_t>(Get_Le(datagram, 14, 2));
  packet.session = Get_Le(datagram, 16, 8);
  const std::size_t data_size = datagram.size() - kHeaderSize;
  // A read request for 256 bytes must be exactly 24 bytes long, its done reply 280.
  const std::size_t expected = Carries_Data(packet.type, packet.status) ? packet.length : 0;
  if (data_size != expected || packet.length > kMaxChunk) return std::nullopt;
  packet.data.assign(datagram.begin() + kHeaderSize, datagram.end());
  return packet;
}

Packet Reply_To(const Packet& request, Result status, std::vector<std::uint8_t> data) {
  Packet reply;
  reply.type = request.type | kReplyBit;
  reply.target = request.target;
  reply.status = status;
  reply.sequence = request.sequence;
  reply.session = request.session;
  reply.address = request.address;
  // A reply without data repeats the request's length, so a 512-byte write is answered with length
  // 512.
  reply.length = data.empty() ? request.length : static_cast<std::uint16_t>(data.size());
  reply.data = std::move(data);
  return reply;
}

}  // namespace qm::flash
