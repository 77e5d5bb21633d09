// ICMP echo on Windows: the system's ICMP service sends the request and gathers its reply
// (IcmpSendEcho2 with an event), so no raw socket and no privilege are needed.
#include "core/platform/icmp_echo_client.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/windows_text.h"

namespace qm {
namespace {

// How long the service keeps a request open: longer than any wait of the callers, which end
// an attempt themselves; a request that is replaced before is cancelled.
constexpr DWORD kRequestLifetimeMs = 2000;

// An address as inet_aton reads it (also "127.1" and other short forms), else a name.
std::optional<IN_ADDR> Numeric_Address(const std::string& host) {
  IN_ADDR address{};
  unsigned long parts[4] = {};
  int count = 0;
  const char* c = host.c_str();
  while (count < 4) {
    char* end = nullptr;
    if (*c < '0' || *c > '9') return std::nullopt;
    parts[count++] = std::strtoul(c, &end, 0);
    c = end;
    if (*c == '\0') break;
    if (*c != '.') return std::nullopt;
    ++c;
  }
  if (*c != '\0') return std::nullopt;
  unsigned long value = parts[count - 1];
  const unsigned long last_limit = count == 1 ? 0xFFFFFFFFul : (0xFFFFFFFFul >> (8 * (count - 1)));
  if (value > last_limit) return std::nullopt;
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 0xFF) return std::nullopt;
    value |= parts[i] << (8 * (3 - i));
  }
  address.S_un.S_addr = ::htonl(value);
  return address;
}

// Winsock is ready for the name resolver once for the whole program.
bool Winsock_Ready() {
  static const bool ready = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

std::optional<IN_ADDR> Resolve_Ipv4(const std::string& host) {
  if (const auto numeric = Numeric_Address(host)) return numeric;
  if (!Is_Host_Name(host) || !Winsock_Ready()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  const IN_ADDR address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return address;
}

}  // namespace

// One request handed to the service: its handle, the event of its completion and the buffer
// the reply is written into, which must stay until the service is done with it.
struct IcmpEchoClient::Request {
  HANDLE service = INVALID_HANDLE_VALUE;
  HANDLE done = nullptr;
  ULONG target = 0;
  std::string payload;
  std::vector<unsigned char> reply;
};

namespace {

void Free(IcmpEchoClient::Request* request);

}  // namespace

IcmpEchoClient::~IcmpEchoClient() {
  End_Request();
  // The service lets go of a cancelled request at once; it never keeps one past its lifetime.
  for (Request* request : retired_) {
    if (::WaitForSingleObject(request->done, kRequestLifetimeMs) == WAIT_OBJECT_0) Free(request);
  }
}

void IcmpEchoClient::End_Request() {
  // Closing the service's handle cancels the request; its buffer is freed only once the
  // service has let go of it.
  std::erase_if(retired_, [](Request* request) {
    if (::WaitForSingleObject(request->done, 0) != WAIT_OBJECT_0) return false;
    Free(request);
    return true;
  });
  if (request_ == nullptr) return;
  ::IcmpCloseHandle(request_->service);
  if (::WaitForSingleObject(request_->done, 0) == WAIT_OBJECT_0) {
    Free(request_);
  } else {
    retired_.push_back(request_);
  }
  request_ = nullptr;
}

Status IcmpEchoClient::Send(const std::string& host, const std::string& data) {
  End_Request();
  reply_bytes_ = -1;
  unanswered_ = false;
  const std::optional<IN_ADDR> target = Resolve_Ipv4(host);
  if (!target) return Status::Failed({});
  auto request = std::make_unique<Request>();
  request->service = ::IcmpCreateFile();
  if (request->service == INVALID_HANDLE_VALUE) {
    return Status::Failed("no ICMP service: " + windows::Error_Text(::GetLastError()));
  }
  request->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (request->done == nullptr) {
    ::IcmpCloseHandle(request->service);
    return Status::Failed({});
  }
  request->target = target->S_un.S_addr;
  request->payload = data;
  // Room for one reply, its data and the error message the service may put after it.
  request->reply.resize(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 64);
  const DWORD sent = ::IcmpSendEcho2(request->service, request->done, nullptr, nullptr, request->target,
                                     request->payload.data(), static_cast<WORD>(request->payload.size()), nullptr,
                                     request->reply.data(), static_cast<DWORD>(request->reply.size()),
                                     kRequestLifetimeMs);
  if (sent == 0 && ::GetLastError() != ERROR_IO_PENDING) {
    ::IcmpCloseHandle(request->service);
    ::CloseHandle(request->done);
    return Status::Failed({});
  }
  request_ = request.release();
  return Status::Ok();
}

EchoResult IcmpEchoClient::Wait_Reply(int wait_ms) {
  if (reply_bytes_ >= 0) return {EchoResult::Kind::Reply, reply_bytes_, {}};
  if (request_ == nullptr) {
    // A request that ended without its reply (timed out, unreachable) is waited out as a
    // request still in flight would be: no reply comes.
    if (unanswered_) ::Sleep(static_cast<DWORD>(wait_ms < 0 ? 0 : wait_ms));
    return {EchoResult::Kind::Timeout, 0, {}};
  }
  if (::WaitForSingleObject(request_->done, static_cast<DWORD>(wait_ms < 0 ? 0 : wait_ms)) != WAIT_OBJECT_0) {
    return {EchoResult::Kind::Timeout, 0, {}};
  }
  const DWORD replies = ::IcmpParseReplies(request_->reply.data(), static_cast<DWORD>(request_->reply.size()));
  const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(request_->reply.data());
  const bool answered = replies > 0 && reply->Status == IP_SUCCESS && reply->Address == request_->target &&
                        reply->DataSize == request_->payload.size() &&
                        std::memcmp(reply->Data, request_->payload.data(), reply->DataSize) == 0;
  const int bytes = answered ? static_cast<int>(reply->DataSize) : -1;
  End_Request();
  unanswered_ = !answered;
  if (!answered) return {EchoResult::Kind::Timeout, 0, {}};
  reply_bytes_ = bytes;
  return {EchoResult::Kind::Reply, reply_bytes_, {}};
}

namespace {

void Free(IcmpEchoClient::Request* request) {
  ::CloseHandle(request->done);
  delete request;
}

}  // namespace

}  // namespace qm
