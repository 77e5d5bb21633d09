#include "cli/device_check.h"

#include <cstdio>

#include "core/i18n/language_file.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"

namespace qm::cli {
namespace {

constexpr int kDeviceNotFoundText = 836;
constexpr int kCheckAddressText = 837;

class NoWindows final : public MessagePump {
 public:
  void Process_Events() override {}
};

}  // namespace

std::optional<std::array<std::string, 4>> Numeric_Address(const std::string& text) {
  std::array<std::string, 4> parts;
  if (!Split_IP_Address(text, parts)) return std::nullopt;
  for (std::string& part : parts) part = std::to_string(std::stoi(part));
  return parts;
}

std::string Join_Address(const std::array<std::string, 4>& parts) {
  return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

PingOutcome Check_Device(const std::string& host, const char* command) {
  IcmpEchoClient echo;
  SteadyClock clock;
  NoWindows pump;
  const PingOutcome outcome = Send_Ping(echo, clock, pump, host);
  if (outcome.reachable) return outcome;
  const int text = outcome.ping_res == 2 ? kDeviceNotFoundText : kCheckAddressText;
  std::fprintf(stderr, "quillmere-cli %s: %s: %s\n", command, host.c_str(), Builtin_Text(text).c_str());
  if (!outcome.reason.empty()) std::fprintf(stderr, "quillmere-cli %s: %s\n", command, outcome.reason.c_str());
  return outcome;
}

}  // namespace qm::cli
