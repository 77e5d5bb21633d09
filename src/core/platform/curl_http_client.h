#pragma once

#include <chrono>
#include <cstddef>

#include "core/platform/http_client.h"

namespace qm {

// The real HTTP client over libcurl: HTTP/1.0, no cookies, http and https only, no
// redirects. Only a 2xx answer whose body fits in the cap counts; a refused or
// unanswered connection, an error or redirect status, a time-out and a body over the
// cap all give nothing.
class CurlHttpClient final : public HttpClient {
 public:
  struct Limits {
    std::chrono::milliseconds connect_timeout{4000};
    std::chrono::milliseconds total_timeout{8000};  // whole request, connection included
    std::size_t max_body_bytes = 4096;              // the version answer is a dozen bytes
  };

  CurlHttpClient();
  explicit CurlHttpClient(Limits limits);

  std::optional<std::string> Get(const std::string& url) override;

 private:
  Limits limits_;
};

}  // namespace qm
