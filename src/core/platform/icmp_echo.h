#pragma once

#include <string>

#include "core/platform/status.h"

namespace qm {

// Outcome of one ICMP echo attempt.
struct EchoResult {
  enum class Kind { Reply, Timeout, Error };
  Kind kind = Kind::Timeout;
  int bytes = 0;       // bytes of the reply's data; 0 on timeout
  std::string reason;  // for Kind::Error when the system permits no ICMP socket: its reason; else empty
};

// One echo request at a time to an IPv4 host (dotted address or name): Send, then wait for
// its reply in as many slices as the caller likes, so that the caller can do other work
// between them.
class EchoClient {
 public:
  virtual ~EchoClient() = default;
  // Sends one echo request carrying `data`; a host that cannot be resolved and a request that
  // cannot be sent are failures, whose text is the system's reason when it permits no ICMP
  // socket and empty otherwise. A new request replaces the one before.
  virtual Status Send(const std::string& host, const std::string& data) = 0;
  // Waits at most `wait_ms` for the reply to the request last sent: Reply once it has come,
  // Timeout while it has not.
  virtual EchoResult Wait_Reply(int wait_ms) = 0;

  // One whole attempt: the request and a wait of at most `timeout_ms` for its reply.
  EchoResult Echo(const std::string& host, const std::string& data, int timeout_ms) {
    if (Status sent = Send(host, data); !sent) return {EchoResult::Kind::Error, 0, sent.message()};
    return Wait_Reply(timeout_ms);
  }
};

}  // namespace qm
