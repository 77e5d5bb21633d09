#include "flash/udp_link.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "flash/flash_protocol.h"

namespace qm::flash {

UdpSocket::~UdpSocket() {
  if (fd_ != kNoSocket) ::close(fd_);
}

Status UdpSocket::Open(const sockaddr_in& local) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return Status::Failed(std::string("cannot open a UDP socket: ") + std::strerror(errno));
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return Status::Failed(std::string("cannot bind the UDP socket: ") + std::strerror(errno));
  }
  // One byte more than the largest datagram of the protocol, so that a larger one shows.
  buffer_.resize(kMaxDatagram + 1);
  return Status::Ok();
}

bool UdpSocket::Send_To(const sockaddr_in& to, std::span<const std::uint8_t> bytes) {
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
}

std::optional<UdpSocket::Datagram> UdpSocket::Receive_Until(Clock::time_point deadline) {
  Datagram datagram;
  while (true) {
    // The deadline first: under a flood a datagram is always waiting, and taking it before
    // looking at the time would stretch every wait for as long as the flood lasts.
    if (Clock::now() >= deadline) return std::nullopt;
    socklen_t from_size = sizeof datagram.from;
    // A queued datagram is taken without waiting; only an empty queue waits.
    const ssize_t got = ::recvfrom(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&datagram.from), &from_size);
    if (got >= 0) {
      if (static_cast<std::size_t>(got) == buffer_.size()) continue;  // too large for the protocol
      datagram.bytes.assign(buffer_.begin(), buffer_.begin() + got);
      return datagram;
    }
    // A receive error (one queued on the socket) ends nothing: wait on until the deadline.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) continue;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return std::nullopt;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    pollfd waiting{fd_, POLLIN, 0};
    if (::ppoll(&waiting, 1, &wait, nullptr) == 0) return std::nullopt;
  }
}

std::optional<sockaddr_in> UdpSocket::Local_Endpoint() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return std::nullopt;
  return local;
}

std::optional<std::uint64_t> New_Session() {
  std::uint64_t session = 0;
  ssize_t got = -1;
  do {
    got = ::getrandom(&session, sizeof session, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof session)) return std::nullopt;
  return session;
}

}  // namespace qm::flash
