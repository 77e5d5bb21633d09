#pragma once

#include "core/platform/http_client.h"

namespace qm {

// Placeholder until the libcurl client is built: every request fails.
class CurlHttpClient final : public HttpClient {
 public:
  std::optional<std::string> Get(const std::string&) override { return std::nullopt; }
};

}  // namespace qm
