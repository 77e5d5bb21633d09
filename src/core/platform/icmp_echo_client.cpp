#include "core/platform/icmp_echo_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>

namespace qm {
namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;
constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMinIpHeaderSize = 20;
constexpr std::uint8_t kProtocolIcmp = 1;

std::uint16_t Read_Be16(std::span<const std::uint8_t> bytes, size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// The Internet checksum: ones' complement of the ones' complement sum of 16-bit words.
std::uint16_t Internet_Checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) sum += Read_Be16(bytes, i);
  if (bytes.size() % 2 != 0) sum += static_cast<std::uint32_t>(bytes.back()) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

std::string System_Reason(int error) { return std::strerror(error); }

struct OpenedSocket {
  int fd = -1;
  bool raw = false;
  std::string refusal;  // set when no ICMP socket may be opened
};

// The datagram socket needs no privilege but only works for the groups the system names;
// it refuses with EACCES (or is missing: EPROTONOSUPPORT), and then a raw socket is tried.
OpenedSocket Open_Icmp_Socket() {
  OpenedSocket opened;
  opened.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (opened.fd >= 0) return opened;
  const int datagram_error = errno;
  if (datagram_error != EACCES && datagram_error != EPROTONOSUPPORT && datagram_error != EPERM) {
    opened.refusal = "no ICMP socket: " + System_Reason(datagram_error);
    return opened;
  }
  opened.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  opened.raw = true;
  if (opened.fd >= 0) return opened;
  opened.refusal = "The system does not permit ICMP echo (ping) for this user: " + System_Reason(datagram_error) +
                   " for an ICMP datagram socket (net.ipv4.ping_group_range), " + System_Reason(errno) +
                   " for a raw socket";
  return opened;
}

// A name that the resolver could ever answer: labels of 1 to 63 letters, digits and
// inner hyphens, at most 253 characters, and a last label that is not all digits.
// Anything else (a mistyped address such as "192..2.205" or "192.168.2.256") is
// refused here instead of being sent to the name server.
bool Is_Host_Name(std::string_view host) {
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
    if (label.size() == host.size()) break;
    host.remove_prefix(label.size() + 1);
  }
  return !last_label_all_digits;
}

std::optional<in_addr> Resolve_Ipv4(const std::string& host) {
  in_addr numeric{};
  if (::inet_aton(host.c_str(), &numeric) != 0) return numeric;
  if (!Is_Host_Name(host)) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return address;
}

std::uint16_t Fresh_Identifier() {
  static std::atomic<unsigned> instances{0};
  return static_cast<std::uint16_t>((static_cast<unsigned>(::getpid()) * 31u + instances++) & 0xFFFFu);
}

int Milliseconds_Left(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::vector<std::uint8_t> Build_Echo_Request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view payload) {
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
  const size_t header_size = static_cast<size_t>(datagram[0] & 0x0F) * 4;
  if (header_size < kMinIpHeaderSize || header_size > datagram.size() || datagram[9] != kProtocolIcmp) return {};
  return datagram.subspan(header_size);
}

bool Is_Expected_Echo_Reply(std::span<const std::uint8_t> icmp, std::uint32_t source, const EchoExpectation& expected) {
  if (icmp.size() < kIcmpHeaderSize || source != expected.target) return false;
  if (icmp[0] != kEchoReply || icmp[1] != 0) return false;
  if (Internet_Checksum(icmp) != 0) return false;
  if (expected.check_identifier && Read_Be16(icmp, 4) != expected.identifier) return false;
  if (Read_Be16(icmp, 6) != expected.sequence) return false;
  const std::span<const std::uint8_t> data = icmp.subspan(kIcmpHeaderSize);
  return data.size() == expected.payload.size() && std::memcmp(data.data(), expected.payload.data(), data.size()) == 0;
}

IcmpEchoClient::IcmpEchoClient() : identifier_(Fresh_Identifier()) {}

IcmpEchoClient::~IcmpEchoClient() { Close_Socket(); }

void IcmpEchoClient::Close_Socket() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status IcmpEchoClient::Send(const std::string& host, const std::string& data) {
  Close_Socket();
  reply_bytes_ = -1;
  const std::optional<in_addr> target = Resolve_Ipv4(host);
  if (!target) return Status::Failed({});
  const OpenedSocket opened = Open_Icmp_Socket();
  if (opened.fd < 0) return Status::Failed(opened.refusal);
  fd_ = opened.fd;
  raw_ = opened.raw;
  payload_ = data;
  expected_ = EchoExpectation{target->s_addr, identifier_, opened.raw, next_sequence_++, payload_};
  const std::vector<std::uint8_t> request = Build_Echo_Request(expected_.identifier, expected_.sequence, payload_);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = *target;
  if (::sendto(fd_, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
    Close_Socket();
    return Status::Failed({});
  }
  return Status::Ok();
}

EchoResult IcmpEchoClient::Wait_Reply(int wait_ms) {
  if (reply_bytes_ >= 0) return {EchoResult::Kind::Reply, reply_bytes_, {}};
  if (fd_ < 0) return {EchoResult::Kind::Timeout, 0, {}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  buffer_.resize(65536);
  while (true) {
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, Milliseconds_Left(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {EchoResult::Kind::Timeout, 0, {}};
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t got =
        ::recvfrom(fd_, buffer_.data(), buffer_.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (got < 0) continue;
    const auto icmp = Icmp_Message(std::span(buffer_.data(), static_cast<size_t>(got)), raw_);
    if (Is_Expected_Echo_Reply(icmp, from.sin_addr.s_addr, expected_)) {
      reply_bytes_ = static_cast<int>(icmp.size() - kIcmpHeaderSize);
      return {EchoResult::Kind::Reply, reply_bytes_, {}};
    }
  }
}

}  // namespace qm
