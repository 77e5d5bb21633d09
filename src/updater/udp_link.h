#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::flash {

// An IPv4 UDP socket that closes itself.
class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Opens the socket, bound to `local` (port 0: any free port); the error text on failure.
  std::optional<std::string> Open(const sockaddr_in& local);

  bool Send_To(const sockaddr_in& to, std::span<const std::uint8_t> bytes);

  struct Datagram {
    std::vector<std::uint8_t> bytes;
    sockaddr_in from{};
  };
  // The next datagram, waiting at most `timeout_ms`; nothing on timeout.
  std::optional<Datagram> Receive(int timeout_ms);

 private:
  int fd_ = -1;
};

// A dotted IPv4 address and a port; nothing when the text is no dotted address (no name lookup).
std::optional<sockaddr_in> Ipv4_Endpoint(const std::string& dotted, std::uint16_t port);

}  // namespace qm::flash
