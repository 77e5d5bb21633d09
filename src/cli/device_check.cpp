/*
 * Puts the outcome of a device update on one line of text, and runs the reachability check with
 * the real echo client and clock. Both are thin layers over the core update code and keep no state
 * between calls.
 */
#include "cli/device_check.h"

#include "core/i18n/language_file.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"

namespace qm::cli {

std::string Outcome_Line(const DeviceUpdateOutcome& outcome, const std::string& host) {
  std::string text = Outcome_Message(outcome, Built_In_Strings()).text;
  // A line that ends in ":" already leads into the next one.
  for (std::size_t line_end; (line_end = text.find('\n')) != std::string::npos;) {
    // For example "Failed:\nno reply\ntry again" becomes "Failed: no reply: try again". The
    // line_end > 0 test keeps a leading line break from reading before the start of the text.
    // Neither replacement contains a line break, so each pass removes one and the loop ends.
    const bool led_in = line_end > 0 && text[line_end - 1] == ':';
    text.replace(line_end, 1, led_in ? " " : ": ");
  }
  return host + ": " + text;
}

PingOutcome Check_Device(const std::string& host) {
  IcmpEchoClient echo;
  SteadyClock clock;
  NoUpdateProgress progress;
  return Send_Ping(echo, clock, progress, host);
}

}  // namespace qm::cli
