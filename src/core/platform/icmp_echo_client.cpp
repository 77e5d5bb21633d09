/*
 * Sends one ICMP echo request at a time over IPv4 and waits for its answer on a socket. Send drops
 * the previous socket, resolves the host, opens a new socket and records in expected_ what a valid
 * reply must carry. Wait_Reply polls that socket until its deadline, strips the IP header a raw
 * socket delivers and skips datagrams that do not match. The socket stays open after a timeout, so
 * a later Wait_Reply can still pick up the reply; the next Send or the destructor closes it.
 */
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
  // Any other error, such as running out of descriptors, is not a matter of permission, so no raw
  // socket is tried.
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
  // Process 3000 starts at 93000, cut to 16 bits 27464; the next client in the same process gets
  // 27465, so their replies on raw sockets can be told apart.
  return static_cast<std::uint16_t>((static_cast<unsigned>(::getpid()) * 31u + instances++) & 0xFFFFu);
}

int Milliseconds_Left(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A passed deadline gives 0, not a negative number, which poll would take as waiting without
  // limit.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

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
  // expected_.payload is a view into payload_, so the copy comes first and must stay unchanged
  // while the request is in flight.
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
  // Holds the largest IPv4 datagram, 65535 bytes, so no reply is cut short.
  buffer_.resize(65536);
  while (true) {
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, Milliseconds_Left(deadline));
    // A signal ended the wait early; the next round waits only for the time left until the
    // deadline.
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
