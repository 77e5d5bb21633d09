#pragma once

#include <optional>
#include <string>

#include "core/i18n/ui_strings.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo.h"
#include "core/platform/process_launcher.h"
#include "core/update/reachability.h"
#include "core/update/update_description.h"
#include "core/update/update_progress.h"
#include "core/update/updater_launch.h"

namespace qm {

// The device update of one converter once its bank files are written: the reachability
// check, the update description, the updater's run, and how it ended. Each step is a function
// of its own, and Run_Device_Update runs them in order; everything they work on comes in as
// arguments (the request names the workspace), so several updates can run side by side.

// The outside world an update works against.
struct UpdateSeams {
  EchoClient& echo;
  ProcessLauncher& launcher;
  Clock& clock;
  UpdateProgress& progress;
};

// How a device update ended, at the step that ended it.
struct DeviceUpdateOutcome {
  enum class Kind {
    PlanRefused,        // a file of the update is missing, no regular file, leaves its flash or
                        // overlaps another: refused before anything is sent
    Cancelled,          // the user stopped the check: nothing was written or started
    DeviceNotFound,     // the last echo attempt went unanswered
    CheckFailed,        // the address cannot be used, or the echo could not be sent
    DescriptionFailed,  // the update description could not be written; the updater was not started
    UpdaterNeedsWine,   // the updater is a Windows program and no Wine was found: nothing started
    UpdaterNotStarted,
    UpdaterStillRunning,  // still running when the wait's bound was reached; it goes on by itself
    UpdaterEnded,
  };
  Kind kind = Kind::CheckFailed;
  std::string detail;            // the system's reason or the error text, when there is one
  std::optional<int> exit_code;  // for UpdaterEnded, when the updater exited normally
  std::string history_problem;   // why a successful update's line of the project's history was not written

  // True from the description on: the address answered the check.
  bool Passed_Check() const { return kind >= Kind::DescriptionFailed; }
  bool Succeeded() const { return kind == Kind::UpdaterEnded && exit_code == 0; }
};

// Each step returns the outcome that ends the update there, or nothing to go on.

// The files of the update against the addresses of the description (Check_Update_Files).
std::optional<DeviceUpdateOutcome> Check_Update_Plan(const UpdateRequest& request);

// The reachability check of the request's address.
std::optional<DeviceUpdateOutcome> Check_Reachability(const UpdateRequest& request, const UpdateSeams& seams);

// What a finished reachability check means for the update.
std::optional<DeviceUpdateOutcome> Check_Verdict(const PingOutcome& ping);

// Writes the update description into the request's workspace.
std::optional<DeviceUpdateOutcome> Describe_Update(const UpdateRequest& request);

// Starts the workspace's updater (through Wine when it is a Windows program) and waits for
// its end at most kUpdaterWaitMs.
DeviceUpdateOutcome Run_Updater(const UpdateRequest& request, const UpdateSeams& seams);

// The steps in order; a successful update then appends its line to the project's history.
DeviceUpdateOutcome Run_Device_Update(const UpdateRequest& request, const UpdateSeams& seams);

// What to tell the user about an outcome: a message box (warning or error) for an update that
// did not reach the updater, a result line for how the updater ended, nothing for a cancel.
struct UpdateMessage {
  enum class Kind { None, Warning, Error, Result };
  Kind kind = Kind::None;
  std::string text;  // in the language of the strings given; a second line may hold the detail
};

UpdateMessage Outcome_Message(const DeviceUpdateOutcome& outcome, const UiStrings& strings);

}  // namespace qm
