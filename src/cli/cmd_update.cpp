#include <cstdio>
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

constexpr const char* kUpdateHelp =
    "usage: quillmere-cli update PROJECT_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]\n"
    "                            [--workspace DIR] [--no-check]\n"
    "\n"
    "Runs the device update of the configurator without its windows: checks the project\n"
    "(quillmere-cli check; errors stop the update before anything is written, warnings are\n"
    "printed), compiles it\n"
    "into its bank files (PROJECT_DIR/bin), checks that the converter answers ICMP echo\n"
    "requests, writes Ethernet_Update.xml into the workspace and starts the workspace's\n"
    "Ethernet_Update.exe, waiting for its end at most 150 s.\n"
    "\n"
    "  --ip A.B.C.D     the converter's address\n"
    "  --option N       0 firmware and configuration (default), 1 firmware, 2 configuration\n"
    "  --read-back N    1 the updater reads back and compares (default), 0 it does not\n"
    "  --workspace DIR  folder with Ethernet_Update.exe and MASTER (default: this tool's folder)\n"
    "  --no-check       compile without the project check\n"
    "\n"
    "exit codes: 0 the updater ended with 0; 2 wrong arguments or address; 3 the project\n"
    "does not compile; 4 the bank files cannot be written; 5 the device does not answer;\n"
    "6 the echo cannot be sent; 7 the description cannot be written; 8 the updater cannot\n"
    "be started; 9 the updater still runs after 150 s; 10 the updater ended with a failure;\n"
    "11 the project check found errors (nothing written)\n";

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
};

struct UpdateOptions {
  fs::path project_dir;
  std::string ip;
  int option = 0;
  bool read_back = true;
  fs::path workspace;
  bool no_check = false;
};

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "quillmere-cli update: %s\n", message.c_str());
  return code;
}

fs::path Own_Folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// Fills `options`; on failure, what is wrong with the arguments.
Status Parse_Update_Args(const Args& args, UpdateOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-check") {
      options.no_check = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      if (!options.project_dir.empty()) return Status::Failed("more than one PROJECT_DIR: '" + arg + "'");
      options.project_dir = arg;
      continue;
    }
    if (i + 1 == args.size()) return Status::Failed(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--ip") {
      options.ip = value;
    } else if (arg == "--option" && (value == "0" || value == "1" || value == "2")) {
      options.option = value[0] - '0';
    } else if (arg == "--read-back" && (value == "0" || value == "1")) {
      options.read_back = value == "1";
    } else if (arg == "--workspace") {
      options.workspace = value;
    } else {
      return Status::Failed("unknown argument or value: " + arg + " " + value);
    }
  }
  if (options.project_dir.empty()) return Status::Failed("PROJECT_DIR is missing");
  if (options.ip.empty()) return Status::Failed("--ip is missing");
  if (options.workspace.empty()) options.workspace = Own_Folder();
  return Status::Ok();
}

// The exit code of an update that got as far as the reachability check.
int Exit_Code_Of(const DeviceUpdateOutcome& outcome) {
  using Kind = DeviceUpdateOutcome::Kind;
  switch (outcome.kind) {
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

int Report_Outcome(const DeviceUpdateOutcome& outcome, const std::string& host) {
  if (outcome.Succeeded()) {
    std::printf("%s: %s\n", host.c_str(), Outcome_Message(outcome, English_Strings()).text.c_str());
  } else {
    Report_Update_Failure(outcome, host, "update");
  }
  return Exit_Code_Of(outcome);
}

}  // namespace

int Cmd_Update(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kUpdateHelp, stdout);
    return 0;
  }
  UpdateOptions options;
  if (const Status parsed = Parse_Update_Args(args, options); !parsed) {
    return Fail(kWrongArguments, parsed.message() + " (see --help)");
  }
  std::error_code ec;
  if (!fs::is_directory(options.project_dir, ec)) {
    return Fail(kWrongArguments, "no project folder " + options.project_dir.string());
  }
  const auto address = Numeric_Address(options.ip);
  if (!address) return Fail(kWrongArguments, "'" + options.ip + "' is no dotted IPv4 address");

  if (options.no_check) {
    Say_Unchecked("update");
  } else if (!Check_Before_Compile(options.project_dir, "update")) {
    return kCheckFailed;
  }

  image::BankImages images;
  if (Status compiled = image::Compile_Configuration(image::Project_Files_In(options.project_dir), images); !compiled) {
    return Fail(kCompileFailed, compiled.message());
  }
  if (Status written = image::Write_Bank_Files(options.project_dir, images); !written) {
    return Fail(kBankFilesFailed, written.message());
  }

  UpdateRequest request;
  request.address = *address;
  request.option = *Update_Option_From_Index(options.option);
  request.read_back = options.read_back;
  request.exe_dir = options.workspace;
  request.master_dir = options.workspace / "MASTER";
  request.active_project_dir = fs::absolute(options.project_dir);
  IcmpEchoClient echo;
  PosixProcessLauncher launcher;
  SteadyClock clock;
  NoUpdateProgress progress;
  const DeviceUpdateOutcome outcome = Run_Device_Update(request, {echo, launcher, clock, progress});
  return Report_Outcome(outcome, Join_Address(request.address));
}

}  // namespace qm::cli
