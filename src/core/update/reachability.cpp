#include "core/update/reachability.h"

namespace qm {
namespace {

constexpr std::int64_t kUsPerMs = 1000;

}  // namespace

PingOutcome Send_Ping(EchoClient& echo, Clock& clock, UpdateProgress& progress, const std::string& host) {
  PingOutcome outcome;
  const std::int64_t t0 = clock.Now_Us();
  int answered = 0;
  for (int attempt = 1;; ++attempt) {
    progress.Attempt_Started(attempt);
    const EchoResult result = echo.Echo(host, host, kEchoTimeoutMs);
    if (result.kind == EchoResult::Kind::Error) {
      outcome.reason = result.reason;
      return outcome;
    }
    outcome.ping_res = result.kind == EchoResult::Kind::Reply && result.bytes > 0 ? 1 : 2;
    // Every attempt has ended (answered or timed out) when Echo returns, so one pause
    // that services the windows follows each attempt.
    clock.Sleep_Us(kEchoPauseMs * kUsPerMs);
    if (!progress.Check_Pause()) {
      outcome.cancelled = true;
      return outcome;
    }
    if (outcome.ping_res == 1 && ++answered >= 2) break;
    if (clock.Now_Us() - t0 > kPingBudgetMs * kUsPerMs) break;
  }
  outcome.reachable = outcome.ping_res == 1;
  return outcome;
}

}  // namespace qm
