#pragma once

#include <array>
#include <string>

#include "core/platform/clock.h"
#include "core/platform/icmp_echo.h"

namespace qm {

// Splits a dotted address text into its four parts, each trimmed of blanks and control
// characters. The text is trimmed, the first three parts end at a "." each, the fourth is
// the rest, whole (so "1.2.3.4.5" gives "4.5"). Accepted only when every part is a decimal
// integer from 0 to 255; `parts` is set only then, to the trimmed texts.
bool Split_IP_Address(const std::string& text, std::array<std::string, 4>& parts);

// Lets the windows be serviced while the reachability check waits.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual void Process_Events() = 0;
};

// Outcome of the reachability check; `ping_res` is that of the latest attempt:
// 0 no attempt ended (also after an error), 1 answered, 2 unanswered.
struct PingOutcome {
  bool reachable = false;
  int ping_res = 0;
  std::string reason;  // the echo client's reason when it failed to send, else empty
};

// Timing of the reachability check, in milliseconds.
inline constexpr int kEchoTimeoutMs = 400;
inline constexpr int kEchoPauseMs = 10;
inline constexpr int kPingBudgetMs = 5000;

// Sends echo requests carrying `host` as their data until two attempts have been answered or
// more than kPingBudgetMs have passed; each attempt waits at most kEchoTimeoutMs and is
// followed by kEchoPauseMs pauses that service the windows. Reachable when the last attempt
// was answered. An error while resolving or sending ends the check at once, unreachable.
PingOutcome Send_Ping(EchoClient& echo, Clock& clock, MessagePump& pump, const std::string& host);

}  // namespace qm
