#pragma once

#include <optional>
#include <string>

namespace qm {

// One blocking GET; the body of a successful answer, nothing on any failure.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual std::optional<std::string> Get(const std::string& url) = 0;
};

}  // namespace qm
