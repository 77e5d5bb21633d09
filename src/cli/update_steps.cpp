#include "cli/update_steps.h"

#include "cli/check_gate.h"
#include "cli/device_check.h"
#include "core/image/compile.h"
#include "core/platform/project_lock.h"
#include "core/update/updater_launch.h"

namespace qm::cli {
namespace {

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
  return kUpdateUpdaterFailed;
}

}  // namespace

Result<std::array<std::string, 4>> Address_Argument(const std::string& text) {
  if (auto address = Numeric_Address(text)) return *address;
  return Result<std::array<std::string, 4>>::Failed("'" + text + "' is no dotted IPv4 address");
}

std::optional<UpdateEnd> Prepare_Project(const std::filesystem::path& project_dir, bool check, const char* command,
                                         Output* out) {
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return UpdateEnd{kUpdateWrongArguments, project.message()};
  }
  if (!check) {
    Say_Unchecked(command, project_dir, out == nullptr);
  } else {
    const check::ProjectCheck checked = Check_Before_Compile(project_dir, command, out == nullptr);
    if (out != nullptr) out->Attach_Check(checked);
    if (checked.Has_Errors()) return UpdateEnd{kUpdateCheckFailed, kCheckRefusal};
  }
  ProjectLock lock;
  if (Status locked = Lock_Project(project_dir, std::string("quillmere-cli ") + command, lock); !locked) {
    return UpdateEnd{kUpdateBankFilesFailed, locked.message()};
  }
  image::BankImages images;
  if (Status compiled = image::Compile_Configuration(image::Project_Files_In(project_dir), images); !compiled) {
    return UpdateEnd{kUpdateCompileFailed, compiled.message()};
  }
  if (Result<SetWrite> written = image::Write_Bank_Files(project_dir, images); !written) {
    return UpdateEnd{kUpdateBankFilesFailed, written.message()};
  }
  return std::nullopt;
}

UpdateRequest Request_In_Workspace(const std::array<std::string, 4>& address, int option_index, bool read_back,
                                   const std::filesystem::path& workspace, const std::filesystem::path& project_dir) {
  UpdateRequest request;
  request.address = address;
  request.option = *Update_Option_From_Index(option_index);
  request.read_back = read_back;
  request.exe_dir = workspace;
  request.master_dir = workspace / "MASTER";
  request.active_project_dir = project_dir;
  return request;
}

std::string Headless_Updater() { return std::string(kUpdaterHeadlessVariable) + "=1"; }

UpdateEnd End_Of(const DeviceUpdateOutcome& outcome, const std::string& host) {
  return {Exit_Code_Of(outcome), Outcome_Line(outcome, host)};
}

}  // namespace qm::cli
