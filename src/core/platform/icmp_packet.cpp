// The ICMP echo messages themselves and the names a resolver could answer: the same on
// every system.
#include <cctype>
#include <cstring>

#include "core/platform/icmp_echo_client.h"

namespace qm {
namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;
constexpr size_t kMinIpHeaderSize = 20;
constexpr std::uint8_t kProtocolIcmp = 1;

std::uint16_t Read_Be16(std::span<const std::uint8_t> bytes, size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// The Internet checksum: ones' complement of the ones' complement sum of 16-bit words.
std::uint16_t Internet_Checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) sum += Read_Be16(bytes, i);
  // An odd last byte counts as the high half of a word whose low half is zero.
  if (bytes.size() % 2 != 0) sum += static_cast<std::uint32_t>(bytes.back()) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  // For the message 08 00 00 00 00 01 00 01 the sum is 0x0802 and the result 0xF7FD.
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace

bool Is_Host_Name(std::string_view host) {
  // One final dot is allowed and dropped; a second one leaves an empty label, which is refused
  // below.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  bool last_label_all_digits = false;
  while (true) {
    const std::string_view label = host.substr(0, host.find('.'));
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    last_label_all_digits = true;
    for (const char c : label) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
      if (!std::isdigit(static_cast<unsigned char>(c))) last_label_all_digits = false;
    }
    // The label reaches the end of the text, so it was the last one and its digit flag is the one
    // that counts.
    if (label.size() == host.size()) break;
    host.remove_prefix(label.size() + 1);
  }
  return !last_label_all_digits;
}

std::vector<std::uint8_t> Build_Echo_Request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view payload) {
  // The checksum bytes 2 and 3 must still be zero when the sum is taken, so they are filled in
  // last.
  std::vector<std::uint8_t> packet(kIcmpHeaderSize + payload.size(), 0);
  packet[0] = kEchoRequest;
  packet[4] = static_cast<std::uint8_t>(identifier >> 8);
  packet[5] = static_cast<std::uint8_t>(identifier);
  packet[6] = static_cast<std::uint8_t>(sequence >> 8);
  packet[7] = static_cast<std::uint8_t>(sequence);
  std::memcpy(packet.data() + kIcmpHeaderSize, payload.data(), payload.size());
  const std::uint16_t checksum = Internet_Checksum(packet);
  packet[2] = static_cast<std::uint8_t>(checksum >> 8);
  packet[3] = static_cast<std::uint8_t>(checksum);
  return packet;
}

std::span<const std::uint8_t> Icmp_Message(std::span<const std::uint8_t> datagram, bool has_ip_header) {
  if (!has_ip_header) return datagram;
  if (datagram.size() < kMinIpHeaderSize || (datagram[0] >> 4) != 4) return {};
  // The low four bits count 32-bit words: a first byte of 0x45 means version 4 and 5 * 4 = 20
  // header bytes.
  const size_t header_size = static_cast<size_t>(datagram[0] & 0x0F) * 4;
  if (header_size < kMinIpHeaderSize || header_size > datagram.size() || datagram[9] != kProtocolIcmp) return {};
  return datagram.subspan(header_size);
}

bool Is_Expected_Echo_Reply(std::span<const std::uint8_t> icmp, std::uint32_t source, const EchoExpectation& expected) {
  // The size check comes first because the checks below read up to byte 7; both addresses are in
  // network byte order and compare directly.
  if (icmp.size() < kIcmpHeaderSize || source != expected.target) return false;
  if (icmp[0] != kEchoReply || icmp[1] != 0) return false;
  // Summed together with its stored checksum an intact message gives zero: 0x0802 + 0xF7FD =
  // 0xFFFF, whose complement is 0.
  if (Internet_Checksum(icmp) != 0) return false;
  if (expected.check_identifier && Read_Be16(icmp, 4) != expected.identifier) return false;
  if (Read_Be16(icmp, 6) != expected.sequence) return false;
  const std::span<const std::uint8_t> data = icmp.subspan(kIcmpHeaderSize);
  // Sizes are compared first, so memcmp stays within both texts.
  return data.size() == expected.payload.size() && std::memcmp(data.data(), expected.payload.data(), data.size()) == 0;
}

}  // namespace qm
