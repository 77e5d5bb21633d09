/*
 * Runs the device update for one project, or hands a list of targets to the batch run. Update
 * checks the workspace folder first, then takes one of two paths by the presence of --targets, and
 * refuses options that belong to the other path. The single path validates the arguments, has the
 * project prepared, builds a request and runs it against the real echo client, process launcher
 * and clock. Each refusal returns through Output::Fail, so stderr, the JSON document and the exit
 * code tell the same outcome. kUpdateCommand at the end ties the syntax and the entry function
 * together for the command table.
 */
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/batch_update.h"
#include "cli/commands.h"
#include "cli/device_check.h"
#include "cli/update_steps.h"
#include "core/image/compile.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"
#include "core/platform/own_program.h"
#include "core/platform/system_process_launcher.h"
#include "core/update/device_address.h"
#include "core/update/device_update.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// Goes from cheap checks to costly work: arguments, project folder and address are settled before
// Prepare_Project runs, and the device is contacted only after that has succeeded. `workspace`
// must already have passed Check_Workspace_Folder, which Update calls; it is not checked again
// here.
int Update_One(const ParsedArgs& args, const fs::path& workspace, Output& out) {
  // This test also guards the [0] two lines below: positionals() may be empty here, because Update
  // comes this way whenever --targets is absent.
  if (args.positionals().empty()) return out.Fail(kUpdateWrongArguments, "expected PROJECT_DIR or --targets (see --help)");
  if (!args.Has("--ip")) return out.Fail(kUpdateWrongArguments, "--ip is missing (see --help)");
  const fs::path project_dir = args.positionals()[0];
  const std::string ip = args.Value_Or("--ip", "");
  // Parsed here but judged only after the project folder, so when both are wrong the message names
  // the folder. *address may be read only past that later test.
  const auto address = Address_Argument(ip);
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return out.Fail(kUpdateWrongArguments, project.message());
  }
  if (!address) return out.Fail(kUpdateWrongArguments, address.message());
  // A value here means refusal and carries its own exit code and line; an empty result means the
  // project is ready. --no-check turns the second argument to false, which drops the project check
  // but not the compile.
  if (const auto refused = Prepare_Project(project_dir, !args.Has("--no-check"), "update", &out)) {
    return out.Fail(refused->exit_code, refused->line);
  }

  // The syntax lists 0, 1 and 2 as the values of --option, so the first character minus '0' is the
  // number: "2" gives 2, and a missing option gives 0. A missing --read-back counts as "1" and so
  // as true. A relative PROJECT_DIR is made absolute against the current directory, so the request
  // no longer depends on that directory.
  UpdateRequest request =
      Request_In_Workspace(*address, args.Value_Or("--option", "0")[0] - '0', args.Value_Or("--read-back", "1") == "1",
                           workspace, fs::absolute(project_dir));
  // Stays empty without --wine; the help text names the default that then applies.
  request.wine = args.Value_Or("--wine", "");
  IcmpEchoClient echo;
  // With --json the updater's own lines go to stderr, so that stdout holds the document alone.
  SystemProcessLauncher launcher(out.json() ? STDERR_FILENO : -1, {Headless_Updater()});
  SteadyClock clock;
  NoUpdateProgress progress;
  // Written from the parsed address rather than from the typed text, so the messages and the JSON
  // "address" member show what the request really uses.
  const std::string host = Join_Address(request.address);
  const UpdateEnd end = End_Of(Run_Device_Update(request, {echo, launcher, clock, progress}), host);
  // Past this line the update has succeeded, so the code below handles only the two ways to report
  // success.
  if (end.exit_code != kUpdateDone) return out.Fail(end.exit_code, end.line);
  if (!out.json()) {
    out.Line(end.line);
    return kUpdateDone;
  }
  json::Writer document = out.Result(kUpdateDone);
  // The 0 can be a constant: this line is reached only with kUpdateDone, which stands for an
  // updater that ended with 0.
  document.Member("address", host).Member("updater_exit_code", 0);
  return out.Write(document, kUpdateDone);
}

// Entry point of the command, called by Run in main.cpp once the command line has been parsed.
// Options that don't fit the chosen mode are refused rather than ignored, so that a caller never
// believes a setting took effect when it did not.
int Update(const ParsedArgs& args, Output& out) {
  const fs::path workspace = args.Has("--workspace") ? fs::path(args.Value_Or("--workspace", "")) : Executable_Folder();
  // Before anything is compiled or sent: a mistyped folder is the caller's mistake.
  if (const Status folder = Check_Workspace_Folder(workspace); !folder) {
    return out.Fail(kUpdateWrongArguments, folder.message());
  }
  if (!args.Has("--targets")) {
    if (args.Has("--jobs")) return out.Fail(kUpdateWrongArguments, "--jobs goes with --targets (see --help)");
    return Update_One(args, workspace, out);
  }
  // Each of these has its own column in the targets file, so a value on the command line would
  // compete with the one in the line. The first one found is named: with both --ip and --option
  // given, the message is about --ip.
  for (const char* single : {"--ip", "--option", "--read-back"}) {
    if (args.Has(single)) {
      return out.Fail(kUpdateWrongArguments,
                      std::string(single) + " is given per target in the targets file (see --help)");
    }
  }
  if (!args.positionals().empty()) {
    return out.Fail(kUpdateWrongArguments, "PROJECT_DIR is given per target in the targets file (see --help)");
  }
  // The default passes through the same parser as a typed value. *jobs may be read only after the
  // test below, which is where "0", "65" or "many" are meant to end.
  const auto jobs = Jobs_Count(args.Value_Or("--jobs", "4"));
  if (!jobs) return out.Fail(kUpdateWrongArguments, "--jobs must be a whole number from 1 to 64 (see --help)");
  // The braces fill the batch settings by position: workspace, number of jobs, whether to check
  // the projects, and the Wine path. Reordering the fields of that type would change their meaning
  // here.
  return Run_Batch_Update(args.Value_Or("--targets", ""),
                          {workspace, *jobs, !args.Has("--no-check"), args.Value_Or("--wine", "")}, out);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for the parser and the help text. The wording repeats facts held elsewhere, such as the default
// of 4 jobs and the range 1 to 64 in Update; change both together.
const CommandSyntax& Update_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli update",
      .positionals = {"PROJECT_DIR"},
      .description =
          "Runs the device update of the configurator without its windows: checks the project\n"
          "(quillmere-cli check; errors stop the update before anything is written, warnings are\n"
          "printed), compiles it into its bank files (PROJECT_DIR/bin), checks that the converter\n"
          "answers ICMP echo requests, writes Ethernet_Update.xml into the workspace and starts\n"
          "the workspace's Ethernet_Update.exe, waiting for its end at most 150 s.\n"
          "\n"
          "With --targets FILE instead of PROJECT_DIR and --ip, every converter listed in FILE is\n"
          "updated, up to --jobs at a time: FILE is CSV, one target per line with its project\n"
          "folder (relative ones from FILE's folder), address, option and read-back, for example\n"
          "  PROJECTS/Hall,192.0.2.10,2,1\n"
          "(lines starting with # are skipped, and a first line whose first field is \"project\"\n"
          "is a header; an address may appear once; separators and encodings as import reads\n"
          "them). Each project is checked and compiled once,\n"
          "then each target runs in a private copy of the workspace (its Ethernet_Update.exe\n"
          "and MASTER) under the system's temporary folder; its reachability check and its\n"
          "updater run beside the others'. One progress line per target as it ends, then a\n"
          "summary table (with --json, one document with every target). The private copy of a\n"
          "failed target is kept with the updater's output (Ethernet_Update.log) and named in\n"
          "the summary.",
      .options =
          {{"--ip", "A.B.C.D", "the converter's address (one update)"},
           {"--targets", "FILE", "the converters to update, one CSV line each (instead of PROJECT_DIR)"},
           {"--jobs", "N", "targets updated at the same time, 1 to 64 (default 4; with --targets)"},
           {"--option",
            "N",
            "0 firmware and configuration (default), 1 firmware, 2 configuration",
            false,
            {"0", "1", "2"}},
           {"--read-back", "N", "1 the updater reads back and compares (default), 0 it does not", false, {"0", "1"}},
           {"--workspace", "DIR", "folder with Ethernet_Update.exe and MASTER (default: this tool's folder)"},
           {"--wine", "PATH", "the Wine that starts a Windows Ethernet_Update.exe (default: wine on PATH)"},
           {"--no-check", "", "compile without the project check"},
           Json_Option()},
      .exit_codes = {{kUpdateDone, "the updater ended with 0"},
                     {kUpdateOutputFailed, "the output cannot be written"},
                     {kUpdateWrongArguments, "wrong arguments or address, or no such workspace folder"},
                     {kUpdateCompileFailed, "the project does not compile"},
                     {kUpdateBankFilesFailed, "the bank files cannot be written"},
                     {kUpdateDeviceNotFound, "the device does not answer"},
                     {kUpdateEchoFailed, "the echo cannot be sent"},
                     {kUpdateDescriptionFailed, "the description cannot be written"},
                     {kUpdateUpdaterNotStarted, "the updater cannot be started"},
                     {kUpdateUpdaterStillRunning, "the updater still runs after 150 s"},
                     {kUpdateUpdaterFailed, "the updater ended with a failure"},
                     {kUpdateCheckFailed, "the project check found errors (nothing written)"},
                     {kUpdatePlanRefused,
                      "a file of the update is missing, no regular file, leaves its flash or overlaps "
                      "another (nothing sent)"},
                     {kUpdateTargetsFailed, "with --targets: a target failed (the summary says which and why)"}}};
  return syntax;
}

}  // namespace

// A const object at namespace scope is normally private to its file; the extern declaration in
// commands.h makes this one visible to the table in main.cpp. output_failed_code is left at its
// default of 1.
const Command kUpdateCommand = {
    "update",
    "compile, check reachability and run the updater",
    Update_Syntax,
    Update,
};

}  // namespace qm::cli
