#pragma once

#include <string>

#include "core/platform/clock.h"
#include "core/platform/icmp_echo.h"
#include "core/update/update_progress.h"

namespace qm {

// Outcome of the reachability check; `ping_res` is that of the latest attempt:
// 0 no attempt ended (also after an error), 1 answered, 2 unanswered.
struct PingOutcome {
  bool reachable = false;
  bool cancelled = false;  // stopped in a pause by the user; never reachable then
  int ping_res = 0;
  std::string reason;  // the echo client's reason when it failed to send, else empty
};

// Timing of the reachability check, in milliseconds.
inline constexpr int kEchoTimeoutMs = 400;
inline constexpr int kEchoPauseMs = 10;
inline constexpr int kPingBudgetMs = 5000;

// Sends echo requests carrying `host` as their data until two attempts have been answered or
// more than kPingBudgetMs have passed; each attempt waits at most kEchoTimeoutMs for its reply,
// in slices of kEchoPauseMs, and is followed by a kEchoPauseMs pause. The windows are serviced
// after every slice and pause (so no wait between two services is longer than kEchoPauseMs),
// and the check stops there when `progress` says so. Reachable when the last attempt was
// answered. An error while resolving or sending ends the check at once, unreachable.
PingOutcome Send_Ping(EchoClient& echo, Clock& clock, UpdateProgress& progress, const std::string& host);

}  // namespace qm
