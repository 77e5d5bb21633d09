/*
 * Sends and receives UDP datagrams over one IPv4 socket and builds the addresses it uses. Open
 * must succeed before Send_To or Receive, as both work on the descriptor it stores; the destructor
 * closes that descriptor, also after a failed bind. Receive hands back a datagram together with
 * its sender and leaves judging that sender to the caller.
 */
#include "updater/udp_link.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace qm::flash {

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> UdpSocket::Open(const sockaddr_in& local) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return std::string("cannot open a UDP socket: ") + std::strerror(errno);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return std::string("cannot bind the UDP socket: ") + std::strerror(errno);
  }
  return std::nullopt;
}

bool UdpSocket::Send_To(const sockaddr_in& to, std::span<const std::uint8_t> bytes) {
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
}

std::optional<UdpSocket::Datagram> UdpSocket::Receive(int timeout_ms) {
  using std::chrono::steady_clock;
  // Fixed once, so a signal or a receive error cannot stretch the wait: interrupted 20 ms into a
  // 50 ms timeout, the next poll gets at most 30.
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  Datagram datagram;
  // Larger than the biggest IPv4 UDP payload (65507 bytes), so no datagram is cut short.
  datagram.bytes.resize(65536);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
    pollfd waiting{fd_, POLLIN, 0};
    // poll blocks forever on a negative timeout, so a passed deadline becomes 0: one look without
    // waiting.
    const int ready = ::poll(&waiting, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    socklen_t from_size = sizeof datagram.from;
    const ssize_t got = ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
                                   reinterpret_cast<sockaddr*>(&datagram.from), &from_size);
    // A receive error (one queued on the socket) ends nothing: wait on until the deadline.
    if (got < 0) continue;
    datagram.bytes.resize(static_cast<std::size_t>(got));
    return datagram;
  }
}

std::optional<sockaddr_in> Ipv4_Endpoint(const std::string& dotted, std::uint16_t port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_port = htons(port);
  if (::inet_pton(AF_INET, dotted.c_str(), &endpoint.sin_addr) != 1) return std::nullopt;
  return endpoint;
}

}  // namespace qm::flash
