#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#endif

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/platform/status.h"

namespace qm::flash {

#ifdef _WIN32
using NativeSocket = SOCKET;
inline constexpr NativeSocket kNoSocket = INVALID_SOCKET;
#else
using NativeSocket = int;
inline constexpr NativeSocket kNoSocket = -1;
#endif

// What an exchange of datagrams needs: sending, receiving until a deadline, and the clock the
// deadlines are read on. A UDP socket on the system's clock, or a test's network of its own.
class DatagramLink {
 public:
  using Clock = std::chrono::steady_clock;
  struct Datagram {
    std::vector<std::uint8_t> bytes;
    sockaddr_in from{};
  };

  virtual ~DatagramLink() = default;
  virtual Clock::time_point Now() const = 0;
  virtual bool Send_To(const sockaddr_in& to, std::span<const std::uint8_t> bytes) = 0;
  // The next datagram that arrives before `deadline`; nothing once it has passed, even while
  // datagrams are waiting.
  virtual std::optional<Datagram> Receive_Until(Clock::time_point deadline) = 0;
};

// An IPv4 UDP socket that closes itself.
class UdpSocket final : public DatagramLink {
 public:
  UdpSocket() = default;
  ~UdpSocket() override;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Opens the socket, bound to `local` (port 0: any free port).
  Status Open(const sockaddr_in& local);

  Clock::time_point Now() const override { return Clock::now(); }
  bool Send_To(const sockaddr_in& to, std::span<const std::uint8_t> bytes) override;
  // A datagram larger than any of the flash protocol is dropped unread.
  std::optional<Datagram> Receive_Until(Clock::time_point deadline) override;
  std::optional<Datagram> Receive(int timeout_ms) {
    return Receive_Until(Clock::now() + std::chrono::milliseconds(timeout_ms));
  }

  // The address and port the socket is bound to.
  std::optional<sockaddr_in> Local_Endpoint() const;

 private:
  NativeSocket fd_ = kNoSocket;
  std::vector<std::uint8_t> buffer_;
};

// A dotted IPv4 address and a port; nothing when the text is no dotted address (no name lookup).
std::optional<sockaddr_in> Ipv4_Endpoint(const std::string& dotted, std::uint16_t port);

// The same address and port.
bool Same_Endpoint(const sockaddr_in& a, const sockaddr_in& b);

// A session value from the system's random source (getrandom); nothing when it cannot be read.
std::optional<std::uint64_t> New_Session();

}  // namespace qm::flash
