#include "core/update/reachability.h"

#include <algorithm>
#include <optional>

namespace qm {
namespace {

constexpr std::int64_t kUsPerMs = 1000;

// Waits for the reply of the attempt started at `start_us` in kEchoPauseMs slices, servicing the
// windows after each slice, until it came or kEchoTimeoutMs have passed. Nothing when the user
// cancelled in one of the pauses.
std::optional<EchoResult> Await_Attempt(EchoClient& echo, Clock& clock, UpdateProgress& progress,
                                        std::int64_t start_us) {
  while (true) {
    const std::int64_t left_ms = kEchoTimeoutMs - (clock.Now_Us() - start_us) / kUsPerMs;
    const EchoResult result = echo.Wait_Reply(static_cast<int>(std::clamp<std::int64_t>(left_ms, 0, kEchoPauseMs)));
    if (!progress.Check_Pause()) return std::nullopt;
    if (result.kind == EchoResult::Kind::Reply || left_ms <= kEchoPauseMs) return result;
  }
}

}  // namespace

PingOutcome Send_Ping(EchoClient& echo, Clock& clock, UpdateProgress& progress, const std::string& host) {
  PingOutcome outcome;
  const std::int64_t t0 = clock.Now_Us();
  int answered = 0;
  for (int attempt = 1;; ++attempt) {
    progress.Attempt_Started(attempt);
    const std::int64_t start_us = clock.Now_Us();
    if (Status sent = echo.Send(host, host); !sent) {
      outcome.reason = sent.message();
      return outcome;
    }
    const std::optional<EchoResult> result = Await_Attempt(echo, clock, progress, start_us);
    if (result) {
      outcome.ping_res = result->kind == EchoResult::Kind::Reply && result->bytes > 0 ? 1 : 2;
      // The pause that follows every ended attempt.
      clock.Sleep_Us(kEchoPauseMs * kUsPerMs);
    }
    if (!result || !progress.Check_Pause()) {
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
