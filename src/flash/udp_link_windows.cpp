// The flash link's UDP socket on Windows (Winsock 2).
#include "flash/udp_link.h"

#include <windows.h>
#include <bcrypt.h>
#include <mswsock.h>

#include <algorithm>

#include "core/platform/windows_text.h"
#include "flash/flash_protocol.h"

namespace qm::flash {
namespace {

// Winsock is started once for the whole program and stays started until it ends.
bool Start_Winsock() {
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

std::string Socket_Error() { return windows::Error_Text(static_cast<unsigned long>(::WSAGetLastError())); }

}  // namespace

UdpSocket::~UdpSocket() {
  if (fd_ != kNoSocket) ::closesocket(fd_);
}

Status UdpSocket::Open(const sockaddr_in& local) {
  if (!Start_Winsock()) return Status::Failed("cannot open a UDP socket: Winsock does not start");
  fd_ = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (fd_ == kNoSocket) return Status::Failed("cannot open a UDP socket: " + Socket_Error());
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return Status::Failed("cannot bind the UDP socket: " + Socket_Error());
  }
  // Receiving never blocks; Receive_Until waits with WSAPoll.
  u_long non_blocking = 1;
  if (::ioctlsocket(fd_, FIONBIO, &non_blocking) != 0) {
    return Status::Failed("cannot set up the UDP socket: " + Socket_Error());
  }
  // An ICMP "port unreachable" for an earlier datagram would otherwise fail the next receive.
  BOOL report_resets = FALSE;
  DWORD returned = 0;
  ::WSAIoctl(fd_, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0, &returned, nullptr, nullptr);
  buffer_.resize(kMaxDatagram + 1);
  return Status::Ok();
}

bool UdpSocket::Send_To(const sockaddr_in& to, std::span<const std::uint8_t> bytes) {
  return ::sendto(fd_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                  reinterpret_cast<const sockaddr*>(&to), sizeof to) != SOCKET_ERROR;
}

std::optional<UdpSocket::Datagram> UdpSocket::Receive_Until(Clock::time_point deadline) {
  Datagram datagram;
  while (true) {
    int from_size = sizeof datagram.from;
    const int got = ::recvfrom(fd_, reinterpret_cast<char*>(buffer_.data()), static_cast<int>(buffer_.size()), 0,
                               reinterpret_cast<sockaddr*>(&datagram.from), &from_size);
    if (got != SOCKET_ERROR) {
      if (static_cast<std::size_t>(got) == buffer_.size()) continue;  // too large for the protocol
      datagram.bytes.assign(buffer_.begin(), buffer_.begin() + got);
      return datagram;
    }
    // A datagram too large for the buffer, or an error queued on the socket, ends nothing.
    if (::WSAGetLastError() != WSAEWOULDBLOCK) continue;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return std::nullopt;
    // Whole milliseconds, rounded up, so that the wait never ends before the deadline.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    WSAPOLLFD waiting{fd_, POLLRDNORM, 0};
    if (::WSAPoll(&waiting, 1, static_cast<INT>(std::min<long long>(milliseconds, 1 << 30))) == 0) {
      if (Clock::now() >= deadline) return std::nullopt;
    }
  }
}

std::optional<sockaddr_in> UdpSocket::Local_Endpoint() const {
  sockaddr_in local{};
  int size = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return std::nullopt;
  return local;
}

std::optional<std::uint64_t> New_Session() {
  std::uint64_t session = 0;
  if (::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&session), sizeof session,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return std::nullopt;
  }
  return session;
}

}  // namespace qm::flash
