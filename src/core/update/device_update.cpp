/*
 * Runs one device update as a chain of steps and turns its end into a message. The steps before
 * the updater return an outcome only when the update must stop, so Run_Device_Update goes on while
 * they return nothing. Run_Updater always yields an outcome, to which Record_History may add a
 * history problem. Outcome_Message then picks the text by the outcome's kind, with
 * Updater_End_Text choosing among the exit codes.
 */
#include "core/update/device_update.h"

#include <array>
#include <chrono>

#include "core/update/update_history.h"
#include "core/update/device_address.h"

namespace qm {
namespace {

using Kind = DeviceUpdateOutcome::Kind;

constexpr int kDeviceNotFoundText = 836;
constexpr int kCheckAddressText = 837;
constexpr int kUpdaterDoneText = 2952;
constexpr int kFirstUpdaterFailureText = 2953;  // 2953 to 2958: the updater's exit codes 1 to 6
constexpr int kUpdaterFailureCodes = 6;
constexpr int kUpdaterEndedWithCodeText = 2959;
constexpr int kUpdaterSignalledText = 2960;
constexpr int kUpdaterStillRunningText = 2961;
constexpr int kUpdaterNotStartedText = 2962;
constexpr int kUpdaterNeedsWineText = 3630;
constexpr int kPlanRefusedText = 3000;

// Leaves exit_code empty; Run_Updater fills it in afterwards when the updater has ended.
DeviceUpdateOutcome Ended(Kind kind, std::string detail = {}) {
  DeviceUpdateOutcome outcome;
  outcome.kind = kind;
  outcome.detail = std::move(detail);
  return outcome;
}

std::string With_Detail(const std::string& text, const std::string& detail) {
  return detail.empty() ? text : text + "\n" + detail;
}

// No code means the updater did not exit normally. Codes 1 to 6 have consecutive texts: code 3
// gives 2953 + 3 - 1 = 2955. Other non-zero codes, negative ones included, are shown as a number.
std::string Updater_End_Text(const std::optional<int>& exit_code, const UiStrings& strings) {
  if (!exit_code) return strings[kUpdaterSignalledText];
  if (*exit_code == 0) return strings[kUpdaterDoneText];
  if (*exit_code > 0 && *exit_code <= kUpdaterFailureCodes) return strings[kFirstUpdaterFailureText + *exit_code - 1];
  return Fill_Numbers(strings[kUpdaterEndedWithCodeText], {*exit_code});
}

// Only the updater's own exit code decides; a line that cannot be written leaves the update as it ended.
void Record_History(const UpdateRequest& request, DeviceUpdateOutcome& outcome) {
  // For every other kind no code is passed on, so an updater that did not start or is still
  // running has none that could count as success.
  const std::optional<int> exit_code = outcome.kind == Kind::UpdaterEnded ? outcome.exit_code : std::nullopt;
  const Result<bool> recorded =
      Record_Update_If_Successful(request, exit_code, std::chrono::system_clock::now());
  // The failure goes into a field of its own; kind and exit_code stay untouched, so Succeeded()
  // still reflects the updater alone.
  if (!recorded) outcome.history_problem = recorded.message();
}

}  // namespace

std::optional<DeviceUpdateOutcome> Check_Update_Plan(const UpdateRequest& request) {
  if (Status fits = Check_Update_Files(request); !fits) return Ended(Kind::PlanRefused, fits.message());
  return std::nullopt;
}

std::optional<DeviceUpdateOutcome> Check_Reachability(const UpdateRequest& request, const UpdateSeams& seams) {
  return Check_Verdict(Send_Ping(seams.echo, seams.clock, seams.progress, Join_Address(request.address)));
}

std::optional<DeviceUpdateOutcome> Check_Verdict(const PingOutcome& ping) {
  // A cancel is tested first because ping_res may still hold the result of an earlier or just
  // finished attempt, which must not be reported as the cause.
  if (ping.cancelled) return Ended(Kind::Cancelled);
  if (ping.reachable) return std::nullopt;
  if (ping.ping_res == 2) return Ended(Kind::DeviceNotFound);
  return Ended(Kind::CheckFailed, ping.reason);
}

std::optional<DeviceUpdateOutcome> Describe_Update(const UpdateRequest& request) {
  if (Status written = Compile_XML_Parameter(request); !written)
    return Ended(Kind::DescriptionFailed, written.message());
  return std::nullopt;
}

DeviceUpdateOutcome Run_Updater(const UpdateRequest& request, const UpdateSeams& seams) {
  const auto command = Updater_Command(request.exe_dir / kUpdaterFileName, request.wine);
  if (!command) return Ended(Kind::UpdaterNeedsWine);
  const ProgramRun run = Start_Program(seams.launcher, seams.clock, seams.progress, *command);
  switch (run.kind) {
    case ProgramRun::Kind::NotStarted:
      return Ended(Kind::UpdaterNotStarted, run.start_failure);
    case ProgramRun::Kind::StillRunning:
      return Ended(Kind::UpdaterStillRunning);
    case ProgramRun::Kind::Ended:
      break;
  }
  // An empty run.exit_code is carried over as it is, and Updater_End_Text reads it as an end by
  // signal.
  DeviceUpdateOutcome outcome = Ended(Kind::UpdaterEnded);
  outcome.exit_code = run.exit_code;
  return outcome;
}

DeviceUpdateOutcome Run_Device_Update(const UpdateRequest& request, const UpdateSeams& seams) {
  // The order matters: a bad set of files is refused before any echo is sent, and the description
  // is written only for an address that answered, before the updater that reads it starts.
  if (auto ended = Check_Update_Plan(request)) return *ended;
  if (auto ended = Check_Reachability(request, seams)) return *ended;
  if (auto ended = Describe_Update(request)) return *ended;
  DeviceUpdateOutcome outcome = Run_Updater(request, seams);
  Record_History(request, outcome);
  return outcome;
}

UpdateMessage Outcome_Message(const DeviceUpdateOutcome& outcome, const UiStrings& strings) {
  switch (outcome.kind) {
    case Kind::Cancelled:
      return {};
    case Kind::PlanRefused:
      return {UpdateMessage::Kind::Error, With_Detail(strings[kPlanRefusedText], outcome.detail)};
    case Kind::DeviceNotFound:
      return {UpdateMessage::Kind::Warning, strings[kDeviceNotFoundText]};
    case Kind::CheckFailed:
      // The system's reason goes on a second line, so that a refused ICMP socket is not
      // mistaken for a wrong address.
      return {UpdateMessage::Kind::Error, With_Detail(strings[kCheckAddressText], outcome.detail)};
    case Kind::DescriptionFailed:
      return {UpdateMessage::Kind::Error, outcome.detail};
    case Kind::UpdaterNeedsWine:
      return {UpdateMessage::Kind::Result,
              With_Detail(strings[kUpdaterNotStartedText], strings[kUpdaterNeedsWineText])};
    case Kind::UpdaterNotStarted:
      return {UpdateMessage::Kind::Result, With_Detail(strings[kUpdaterNotStartedText], outcome.detail)};
    case Kind::UpdaterStillRunning:
      // The bound is kept in milliseconds and shown in whole seconds.
      return {UpdateMessage::Kind::Result, Fill_Numbers(strings[kUpdaterStillRunningText], {kUpdaterWaitMs / 1000})};
    case Kind::UpdaterEnded:
      return {UpdateMessage::Kind::Result,
              With_Detail(Updater_End_Text(outcome.exit_code, strings),
                          outcome.history_problem.empty()
                              ? ""
                              : strings[kHistoryNotWrittenText] + " " + outcome.history_problem)};
  }
  // Each enumerator returns above; only a value outside the enum gets here, and it yields a
  // message of kind None.
  return {};
}

}  // namespace qm
