#include "cli/device_check.h"

#include <cstdio>

#include "core/i18n/language_file.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"

namespace qm::cli {

const UiStrings& English_Strings() {
  static const UiStrings strings = [] {
    UiStrings table;
    Init_Lang_Table(table);
    return table;
  }();
  return strings;
}

void Report_Update_Failure(const DeviceUpdateOutcome& outcome, const std::string& host, const char* command) {
  const UpdateMessage message = Outcome_Message(outcome, English_Strings());
  if (message.kind == UpdateMessage::Kind::None) return;
  std::fprintf(stderr, "quillmere-cli %s: %s: %s\n", command, host.c_str(), message.text.c_str());
}

PingOutcome Check_Device(const std::string& host, const char* command) {
  IcmpEchoClient echo;
  SteadyClock clock;
  NoUpdateProgress progress;
  const PingOutcome ping = Send_Ping(echo, clock, progress, host);
  if (const auto failed = Check_Verdict(ping)) Report_Update_Failure(*failed, host, command);
  return ping;
}

}  // namespace qm::cli
