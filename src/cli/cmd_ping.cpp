/*
 * Checks whether a converter answers at an address and reports it by exit code. Ping parses the
 * address, passes its rebuilt text to Check_Device and lets Check_Verdict turn the result into
 * either nothing, which means reachable, or an outcome to report.
 */
#include "cli/commands.h"
#include "cli/device_check.h"
#include "cli/update_steps.h"

namespace qm::cli {
namespace {

enum ExitCode { kReachable = 0, kNoAnswer = 1, kUnusable = 2 };

int Ping(const ParsedArgs& args, Output& out) {
  const std::string& text = args.positionals()[0];
  const auto address = Address_Argument(text);
  if (!address) return out.Fail(kUnusable, address.message());
  const std::string host = Join_Address(*address);
  if (const auto failed = Check_Verdict(Check_Device(host))) {
    // Only DeviceNotFound counts as "no answer". Other outcomes mean that the question could not
    // be put properly, so they give 2 and a script does not take them for an absent converter.
    const int code = failed->kind == DeviceUpdateOutcome::Kind::DeviceNotFound ? kNoAnswer : kUnusable;
    return out.Fail(code, Outcome_Line(*failed, host));
  }
  out.Line(host + " answers");
  json::Writer document = out.Result(kReachable);
  document.Member("address", host).Member("reachable", true);
  return out.json() ? out.Write(document, kReachable) : kReachable;
}

const CommandSyntax& Ping_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli ping",
      .positionals = {"A.B.C.D"},
      .required_positionals = 1,
      .description =
          "Checks that a converter answers ICMP echo requests, as the update dialog does:\n"
          "attempts of at most 400 ms, until two have been answered or 5 s have passed.",
      .options = {Json_Option()},
      .exit_codes = {{kReachable, "reachable"},
                     {kNoAnswer, "no answer"},
                     {kUnusable,
                      "wrong arguments, an address that cannot be used or an echo that cannot be\n"
                      "sent (for example when the system permits no ICMP socket), or the output cannot\n"
                      "be written"}}};
  return syntax;
}

}  // namespace

const Command kPingCommand = {
    "ping", "check that a converter answers ICMP echo requests", Ping_Syntax, Ping, kUnusable,
};

}  // namespace qm::cli
