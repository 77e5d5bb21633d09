#include <filesystem>
#include <string>

#include "cli/check_gate.h"
#include "cli/commands.h"
#include "cli/device_check.h"
#include "core/image/compile.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"
#include "core/platform/posix_process_launcher.h"
#include "core/platform/status.h"
#include "core/update/device_address.h"
#include "core/update/device_update.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

enum ExitCode {
  kDone = 0,
  kWrongArguments = 2,
  kCompileFailed = 3,
  kBankFilesFailed = 4,
  kDeviceNotFound = 5,
  kEchoFailed = 6,
  kDescriptionFailed = 7,
  kUpdaterNotStarted = 8,
  kUpdaterStillRunning = 9,
  kUpdaterFailed = 10,
  kCheckFailed = 11,
  kPlanRefused = 12,
};

fs::path Own_Folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// The exit code of an update that got as far as the reachability check.
int Exit_Code_Of(const DeviceUpdateOutcome& outcome) {
  using Kind = DeviceUpdateOutcome::Kind;
  switch (outcome.kind) {
    case Kind::PlanRefused:
      return kPlanRefused;
    case Kind::Cancelled:
    case Kind::CheckFailed:
      return kEchoFailed;
    case Kind::DeviceNotFound:
      return kDeviceNotFound;
    case Kind::DescriptionFailed:
      return kDescriptionFailed;
    case Kind::UpdaterNotStarted:
      return kUpdaterNotStarted;
    case Kind::UpdaterStillRunning:
      return kUpdaterStillRunning;
    case Kind::UpdaterEnded:
      return outcome.Succeeded() ? kDone : kUpdaterFailed;
  }
  return kUpdaterFailed;
}

int Report_Outcome(const DeviceUpdateOutcome& outcome, const std::string& host, Output& out) {
  const std::string line = Outcome_Line(outcome, host);
  if (!outcome.Succeeded()) return out.Fail(Exit_Code_Of(outcome), line);
  out.Line(line);
  json::Writer document = out.Result();
  document.Member("address", host).Member("updater_exit_code", 0);
  return out.json() ? out.Write(document) : kDone;
}

int Update(const ParsedArgs& args, Output& out) {
  const fs::path project_dir = args.positionals()[0];
  std::error_code ec;
  if (!fs::is_directory(project_dir, ec)) {
    return out.Fail(kWrongArguments, "no project folder " + project_dir.string());
  }
  const std::string ip = args.Value_Or("--ip", "");
  const auto address = Numeric_Address(ip);
  if (!address) return out.Fail(kWrongArguments, "'" + ip + "' is no dotted IPv4 address");
  const fs::path workspace = args.Has("--workspace") ? fs::path(args.Value_Or("--workspace", "")) : Own_Folder();

  if (args.Has("--no-check")) {
    Say_Unchecked("update");
  } else if (!Check_Before_Compile(project_dir, "update")) {
    return out.Fail(kCheckFailed, kCheckRefusal);
  }

  image::BankImages images;
  if (Status compiled = image::Compile_Configuration(image::Project_Files_In(project_dir), images); !compiled) {
    return out.Fail(kCompileFailed, compiled.message());
  }
  if (Status written = image::Write_Bank_Files(project_dir, images); !written) {
    return out.Fail(kBankFilesFailed, written.message());
  }

  UpdateRequest request;
  request.address = *address;
  request.option = *Update_Option_From_Index(args.Value_Or("--option", "0")[0] - '0');
  request.read_back = args.Value_Or("--read-back", "1") == "1";
  request.exe_dir = workspace;
  request.master_dir = workspace / "MASTER";
  request.active_project_dir = fs::absolute(project_dir);
  IcmpEchoClient echo;
  PosixProcessLauncher launcher;
  SteadyClock clock;
  NoUpdateProgress progress;
  const DeviceUpdateOutcome outcome = Run_Device_Update(request, {echo, launcher, clock, progress});
  return Report_Outcome(outcome, Join_Address(request.address), out);
}

}  // namespace

const Command kUpdateCommand = {
    "update",
    "compile, check reachability and run the updater",
    {.program = "quillmere-cli update",
     .positionals = {"PROJECT_DIR"},
     .required_positionals = 1,
     .description = "Runs the device update of the configurator without its windows: checks the project\n"
                    "(quillmere-cli check; errors stop the update before anything is written, warnings are\n"
                    "printed), compiles it into its bank files (PROJECT_DIR/bin), checks that the converter\n"
                    "answers ICMP echo requests, writes Ethernet_Update.xml into the workspace and starts\n"
                    "the workspace's Ethernet_Update.exe, waiting for its end at most 150 s.",
     .options = {{"--ip", "A.B.C.D", "the converter's address", true},
                 {"--option", "N", "0 firmware and configuration (default), 1 firmware, 2 configuration", false,
                  {"0", "1", "2"}},
                 {"--read-back", "N", "1 the updater reads back and compares (default), 0 it does not", false,
                  {"0", "1"}},
                 {"--workspace", "DIR", "folder with Ethernet_Update.exe and MASTER (default: this tool's folder)"},
                 {"--no-check", "", "compile without the project check"},
                 Json_Option()},
     .exit_codes = {{kDone, "the updater ended with 0"},
                    {kWrongArguments, "wrong arguments or address"},
                    {kCompileFailed, "the project does not compile"},
                    {kBankFilesFailed, "the bank files cannot be written"},
                    {kDeviceNotFound, "the device does not answer"},
                    {kEchoFailed, "the echo cannot be sent"},
                    {kDescriptionFailed, "the description cannot be written"},
                    {kUpdaterNotStarted, "the updater cannot be started"},
                    {kUpdaterStillRunning, "the updater still runs after 150 s"},
                    {kUpdaterFailed, "the updater ended with a failure"},
                    {kCheckFailed, "the project check found errors (nothing written)"},
                    {kPlanRefused, "a file of the update is missing, no regular file, leaves its flash or overlaps "
                                   "another (nothing sent)"}}},
    Update,
};

}  // namespace qm::cli
