/*
 * Supplies the steps of a device update that run before and after the updater itself, and puts
 * their results in the terms of the command line. Address_Argument and Check_Workspace_Folder test
 * what the user typed, and Prepare_Project checks and compiles the project. Request_In_Workspace
 * then gathers the values without testing them again, and End_Of turns the outcome into an exit
 * code and a line. No state is kept between the calls.
 */
#include "cli/update_steps.h"

#include <utility>

#include "cli/check_gate.h"
#include "cli/device_check.h"
#include "core/app/workspace.h"
#include "core/base/path_text.h"
#include "core/image/compile.h"
#include "core/update/updater_launch.h"

namespace qm::cli {
namespace {

// Some kinds share a code: a cancelled run ends with 6 like a failed check, and a missing Wine
// with 8 like an updater that did not start.
int Exit_Code_Of(const DeviceUpdateOutcome& outcome) {
  using Kind = DeviceUpdateOutcome::Kind;
  switch (outcome.kind) {
    case Kind::PlanRefused:
      return kUpdatePlanRefused;
    case Kind::Cancelled:
    case Kind::CheckFailed:
      return kUpdateEchoFailed;
    case Kind::DeviceNotFound:
      return kUpdateDeviceNotFound;
    case Kind::DescriptionFailed:
      return kUpdateDescriptionFailed;
    case Kind::UpdaterNeedsWine:
    case Kind::UpdaterNotStarted:
      return kUpdateUpdaterNotStarted;
    case Kind::UpdaterStillRunning:
      return kUpdateUpdaterStillRunning;
    case Kind::UpdaterEnded:
      return outcome.Succeeded() ? kUpdateDone : kUpdateUpdaterFailed;
  }
  // Reached only by a value outside the cases above, which then counts as a failure.
  return kUpdateUpdaterFailed;
}

}  // namespace

Result<std::array<std::string, 4>> Address_Argument(const std::string& text) {
  if (auto address = Numeric_Address(text)) return *address;
  return Result<std::array<std::string, 4>>::Failed("'" + text + "' is no dotted IPv4 address");
}

Status Check_Workspace_Folder(const std::filesystem::path& workspace) {
  std::error_code ec;
  // With `ec` nothing is thrown; a path that cannot be examined counts as no folder.
  if (std::filesystem::is_directory(workspace, ec)) return Status::Ok();
  return Status::Failed("no such workspace folder: " + text::Path_Text(std::filesystem::absolute(workspace, ec)));
}

std::optional<UpdateEnd> Prepare_Project(const std::filesystem::path& project_dir, bool check, const char* command,
                                         Output* out) {
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return UpdateEnd{kUpdateWrongArguments, project.message()};
  }
  using Failure = CheckedCompile::Failure;
  CheckedCompile compiled = Compile_Checked(project_dir, check, command, out == nullptr);
  // Attached before the failure is looked at, so that the document holds the check's problems even
  // when they refuse the project.
  if (out != nullptr && compiled.checked) out->Attach_Check(std::move(*compiled.checked));
  switch (compiled.failure) {
    case Failure::None: break;
    case Failure::Check: return UpdateEnd{kUpdateCheckFailed, kCheckRefusal};
    case Failure::Compile: return UpdateEnd{kUpdateCompileFailed, compiled.message};
    case Failure::Locked:
    case Failure::Write: return UpdateEnd{kUpdateBankFilesFailed, compiled.message};
  }
  return std::nullopt;
}

UpdateRequest Request_In_Workspace(const std::array<std::string, 4>& address, int option_index, bool read_back,
                                   const std::filesystem::path& workspace, const std::filesystem::path& project_dir) {
  UpdateRequest request;
  request.address = address;
  // Dereferenced without a test, so the caller must pass an index that Update_Option_From_Index
  // accepts.
  request.option = *Update_Option_From_Index(option_index);
  request.read_back = read_back;
  request.exe_dir = workspace;
  request.master_dir = Workspace_Folders(workspace).master;
  request.active_project_dir = project_dir;
  return request;
}

std::string Headless_Updater() { return std::string(kUpdaterHeadlessVariable) + "=1"; }

UpdateEnd End_Of(const DeviceUpdateOutcome& outcome, const std::string& host) {
  return {Exit_Code_Of(outcome), Outcome_Line(outcome, host)};
}

}  // namespace qm::cli
