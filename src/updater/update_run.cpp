#include "updater/update_run.h"

namespace qm::updater {
namespace {

int Exit_Code_Of(Outcome::Kind kind) {
  switch (kind) {
    case Outcome::Kind::Done:
      return kUpdated;
    case Outcome::Kind::NoAnswer:
      return kNoAnswer;
    case Outcome::Kind::Refused:
      return kRefused;
    case Outcome::Kind::Mismatch:
      return kReadBackDiffers;
  }
  return kDescriptionWrong;
}

}  // namespace

UpdateResult Run_Plan(const UpdatePlan& plan, UpdateReport& report, const RetryRules& rules) {
  flash::UdpSocket socket;
  if (const Status opened = socket.Open(*flash::Ipv4_Endpoint("0.0.0.0", 0)); !opened) {
    return {kNoSocket, opened.message()};
  }
  // A fresh random session per run: an answer must repeat it, so no process that cannot read
  // the requests can answer for the device.
  const std::optional<std::uint64_t> session = flash::New_Session();
  if (!session) return {kNoSocket, "cannot read the system's random source"};
  FlashClient client(socket, *flash::Ipv4_Endpoint(plan.device_address, plan.boot_port), *session, rules);
  for (std::size_t i = 0; i < plan.operations.size(); ++i) {
    report.Operation_Started(i, plan.operations[i]);
    const Outcome outcome = Run_Operation(
        client, plan.operations[i],
        [&](std::size_t done, std::size_t total, bool back) { report.Operation_Progress(i, done, total, back); });
    if (!outcome.ok()) return {Exit_Code_Of(outcome.kind), outcome.message};
  }
  return {kUpdated, "update complete"};
}

}  // namespace qm::updater
