#pragma once

#include <string>

namespace qm {

// Outcome of one ICMP echo attempt.
struct EchoResult {
  enum class Kind { Reply, Timeout, Error };
  Kind kind = Kind::Timeout;
  int bytes = 0;       // bytes of the reply's data; 0 on timeout
  std::string reason;  // for Kind::Error when the system permits no ICMP socket: its reason; else empty
};

// Sends one echo request carrying `data` to an IPv4 host (dotted address or name)
// and waits for its reply at most `timeout_ms`. A host that cannot be resolved and a
// request that cannot be sent are errors.
class EchoClient {
 public:
  virtual ~EchoClient() = default;
  virtual EchoResult Echo(const std::string& host, const std::string& data, int timeout_ms) = 0;
};

}  // namespace qm
