#include <cstdio>

#include "cli/commands.h"
#include "cli/device_check.h"

namespace qm::cli {
namespace {

constexpr const char* kPingHelp =
    "usage: quillmere-cli ping A.B.C.D\n"
    "\n"
    "Checks that a converter answers ICMP echo requests, as the update dialog does:\n"
    "attempts of at most 400 ms, until two have been answered or 5 s have passed.\n"
    "\n"
    "exit codes: 0 reachable, 1 no answer, 2 an address that cannot be used or an echo\n"
    "that cannot be sent (for example when the system permits no ICMP socket)\n";

}  // namespace

int Cmd_Ping(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kPingHelp, stdout);
    return 0;
  }
  if (args.size() != 1) {
    std::fputs(kPingHelp, stderr);
    return 2;
  }
  const auto address = Numeric_Address(args[0]);
  if (!address) {
    std::fprintf(stderr, "quillmere-cli ping: '%s' is no dotted IPv4 address\n", args[0].c_str());
    return 2;
  }
  const std::string host = Join_Address(*address);
  const PingOutcome outcome = Check_Device(host, "ping");
  if (outcome.reachable) {
    std::printf("%s answers\n", host.c_str());
    return 0;
  }
  return outcome.ping_res == 2 ? 1 : 2;
}

}  // namespace qm::cli
