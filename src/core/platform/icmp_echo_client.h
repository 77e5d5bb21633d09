#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/platform/icmp_echo.h"

namespace qm {

// Bytes of an ICMP message's header, in front of the echo's data.
inline constexpr std::size_t kIcmpHeaderSize = 8;

// A name that a resolver could ever answer: labels of 1 to 63 letters, digits and inner
// hyphens, at most 253 characters, and a last label that is not all digits. Anything else (a
// mistyped address such as "192..2.205" or "192.168.2.256") is refused before it is sent to
// the name server.
bool Is_Host_Name(std::string_view host);

// What a received echo reply must match to answer the attempt in flight.
struct EchoExpectation {
  std::uint32_t target = 0;  // IPv4 address of the host asked, network byte order
  std::uint16_t identifier = 0;
  bool check_identifier = true;  // false on an ICMP datagram socket: the kernel sets the identifier
  std::uint16_t sequence = 0;    // the one request outstanding
  std::string_view payload;
};

// An ICMP echo request (type 8, code 0) with its checksum; identifier and sequence in
// network byte order, as on the wire.
std::vector<std::uint8_t> Build_Echo_Request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view payload);

// The ICMP message inside a received datagram: a raw socket delivers the IPv4 header in
// front of it, a datagram socket does not. Empty when the header is broken or not ICMP.
std::span<const std::uint8_t> Icmp_Message(std::span<const std::uint8_t> datagram, bool has_ip_header);

// True only for an intact echo reply (type 0) from the host asked, with the outstanding
// sequence number, our payload and, where checked, our identifier. A raw socket also sees
// our own request on loopback and every other program's replies; none of them counts.
bool Is_Expected_Echo_Reply(std::span<const std::uint8_t> icmp, std::uint32_t source, const EchoExpectation& expected);

#ifdef _WIN32
// Echo over IPv4 through the system's ICMP service (IcmpSendEcho2 of iphlpapi), which needs no
// privilege; the request's reply arrives on an event that Wait_Reply waits on.
class IcmpEchoClient final : public EchoClient {
 public:
  IcmpEchoClient() = default;
  ~IcmpEchoClient() override;
  IcmpEchoClient(const IcmpEchoClient&) = delete;
  IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

  Status Send(const std::string& host, const std::string& data) override;
  EchoResult Wait_Reply(int wait_ms) override;

  struct Request;

 private:
  void End_Request();

  Request* request_ = nullptr;     // the request in flight, with the buffer its reply lands in
  std::vector<Request*> retired_;  // cancelled ones the service has not let go of yet
  int reply_bytes_ = -1;        // its reply's data bytes once it has come
  bool unanswered_ = false;     // the request last sent has ended without its reply
};
#else
// Echo over IPv4. Uses an unprivileged ICMP datagram socket where the system allows it
// (net.ipv4.ping_group_range), else a raw socket; when neither may be opened the attempt
// is an error whose reason is the system's.
class IcmpEchoClient final : public EchoClient {
 public:
  IcmpEchoClient();
  ~IcmpEchoClient() override;
  IcmpEchoClient(const IcmpEchoClient&) = delete;
  IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

  Status Send(const std::string& host, const std::string& data) override;
  EchoResult Wait_Reply(int wait_ms) override;

 private:
  void Close_Socket();

  std::uint16_t identifier_;
  std::uint16_t next_sequence_ = 1;
  // The request in flight: its socket (-1 when none), whether that is raw, what answers it.
  int fd_ = -1;
  bool raw_ = false;
  std::string payload_;
  EchoExpectation expected_;
  int reply_bytes_ = -1;  // its reply's data bytes once it has come
  std::vector<std::uint8_t> buffer_;
};
#endif

}  // namespace qm
