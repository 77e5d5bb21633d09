#include "core/platform/curl_http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace qm {

namespace {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// What the write callback collects; it stops the transfer once the body would pass the cap.
struct BodySink {
  std::string body;
  std::size_t max_bytes = 0;
};

size_t Append_Body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (bytes > sink->max_bytes - sink->body.size()) return 0;  // any short count aborts the transfer
  sink->body.append(data, bytes);
  return bytes;
}

// libcurl wants its global set-up done once, before the first handle.
void Init_Curl_Once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Set_Options(CURL* curl, const std::string& url, const CurlHttpClient::Limits& limits, BodySink& sink) {
  const bool all_set =
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      // No signals: a resolver alarm or a SIGPIPE would reach the whole program.
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count())) ==
          CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count())) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append_Body) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  // The cookie engine stays off: no CURLOPT_COOKIEFILE or CURLOPT_COOKIEJAR is ever set.
  return all_set;
}

}  // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Limits{}) {}

CurlHttpClient::CurlHttpClient(Limits limits) : limits_(limits) { Init_Curl_Once(); }

std::optional<std::string> CurlHttpClient::Get(const std::string& url) {
  CurlEasy curl(curl_easy_init());
  if (!curl) return std::nullopt;
  BodySink sink;
  sink.max_bytes = limits_.max_body_bytes;
  if (!Set_Options(curl.get(), url, limits_, sink)) return std::nullopt;
  if (curl_easy_perform(curl.get()) != CURLE_OK) return std::nullopt;
  long status = 0;
  if (curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
  // Redirects are not followed, so a 3xx answer carries no version either.
  if (status < 200 || status > 299) return std::nullopt;
  return std::move(sink.body);
}

}  // namespace qm
