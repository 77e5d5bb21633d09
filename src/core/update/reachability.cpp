#include "core/update/reachability.h"

#include <charconv>
#include <string_view>

namespace qm {
namespace {

constexpr std::int64_t kUsPerMs = 1000;

bool Is_Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

// A part that is not a whole decimal number counts as out of range.
bool Is_Address_Byte(std::string_view part) {
  int value = 0;
  const char* end = part.data() + part.size();
  const auto [ptr, ec] = std::from_chars(part.data(), end, value);
  return ec == std::errc() && ptr == end && !part.empty() && value >= 0 && value <= 255;
}

}  // namespace

bool Split_IP_Address(const std::string& text, std::array<std::string, 4>& parts) {
  std::array<std::string_view, 4> found;
  std::string_view rest = Trim(text);
  for (int i = 0; i < 3; ++i) {
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return false;
    found[i] = Trim(rest.substr(0, dot));
    rest = Trim(rest.substr(dot + 1));
  }
  found[3] = rest;
  for (std::string_view part : found) {
    if (!Is_Address_Byte(part)) return false;
  }
  for (size_t i = 0; i < parts.size(); ++i) parts[i] = std::string(found[i]);
  return true;
}

PingOutcome Send_Ping(EchoClient& echo, Clock& clock, MessagePump& pump, const std::string& host) {
  PingOutcome outcome;
  const std::int64_t t0 = clock.Now_Us();
  int answered = 0;
  while (true) {
    const EchoResult result = echo.Echo(host, host, kEchoTimeoutMs);
    if (result.kind == EchoResult::Kind::Error) {
      outcome.reason = result.reason;
      return outcome;
    }
    outcome.ping_res = result.kind == EchoResult::Kind::Reply && result.bytes > 0 ? 1 : 2;
    // Every attempt has ended (answered or timed out) when Echo returns, so one pause
    // that services the windows follows each attempt.
    clock.Sleep_Us(kEchoPauseMs * kUsPerMs);
    pump.Process_Events();
    if (outcome.ping_res == 1 && ++answered >= 2) break;
    if (clock.Now_Us() - t0 > kPingBudgetMs * kUsPerMs) break;
  }
  outcome.reachable = outcome.ping_res == 1;
  return outcome;
}

}  // namespace qm
