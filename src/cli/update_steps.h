#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/output.h"
#include "core/platform/result.h"
#include "core/update/device_update.h"

namespace qm::cli {

// Exit codes of quillmere-cli update, one run or many.
enum UpdateExitCode {
  kUpdateDone = 0,
  kUpdateOutputFailed = 1,
  kUpdateWrongArguments = 2,
  kUpdateCompileFailed = 3,
  kUpdateBankFilesFailed = 4,
  kUpdateDeviceNotFound = 5,
  kUpdateEchoFailed = 6,
  kUpdateDescriptionFailed = 7,
  kUpdateUpdaterNotStarted = 8,
  kUpdateUpdaterStillRunning = 9,
  kUpdateUpdaterFailed = 10,
  kUpdateCheckFailed = 11,
  kUpdatePlanRefused = 12,
  kUpdateTargetsFailed = 13,
};

// How far an update of one converter got: its exit code and the line that says so.
struct UpdateEnd {
  int exit_code = kUpdateDone;
  std::string line;
};

// The one reading of a converter's address on the command line (--ip, ping's ADDRESS, a
// target's address): the update dialog's, core's Numeric_Address. Blanks around the text and
// its parts are dropped, each of the four parts is a decimal number from 0 to 255 ("010" is
// 10, never octal) and the result is the plain decimal form. The failure names the text.
Result<std::array<std::string, 4>> Address_Argument(const std::string& text);

// The workspace a command is given (--workspace): fails with "no such workspace folder: PATH"
// (PATH made absolute) when it is no folder.
Status Check_Workspace_Folder(const std::filesystem::path& workspace);

// The project check (unless `check` is false), the compile and the bank files of a
// project before its update; nothing when the update may go on. The check's problems go
// to stderr and, given `out`, into its document; without `out` (a batch, whose lines mix
// many projects) each line names its project.
std::optional<UpdateEnd> Prepare_Project(const std::filesystem::path& project_dir, bool check, const char* command,
                                         Output* out);

// The request of one update run from `workspace`: the updater and its description there,
// the files to send in its MASTER folder.
UpdateRequest Request_In_Workspace(const std::array<std::string, 4>& address, int option_index, bool read_back,
                                   const std::filesystem::path& workspace, const std::filesystem::path& project_dir);

// The environment entry that starts the stand-in updater without its window.
std::string Headless_Updater();

// The exit code and line of the composed device update's outcome for `host`.
UpdateEnd End_Of(const DeviceUpdateOutcome& outcome, const std::string& host);

}  // namespace qm::cli
