#pragma once

#include <optional>
#include <string>

namespace qm {

// One blocking GET; the body of a successful answer, nothing on any failure.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual std::optional<std::string> Get(const std::string& url) = 0;
  // False when this program has no web client to send with (built without one, or the module
  // that holds it cannot be loaded): then no request is ever sent and every Get fails.
  virtual bool Available() { return true; }
};

}  // namespace qm
