/*
 * Turns the arguments of describe-update into an UpdateRequest and has the update description
 * written into the workspace. Describe_Update checks the project name and the address first, then
 * the workspace and project folders, and writes last, so that a refused argument writes nothing.
 * Exit code 2 stands for an argument that is wrong in itself, 1 for a folder or file that fails on
 * disk.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/update_steps.h"
#include "core/app/projects.h"
#include "core/app/workspace.h"
#include "core/base/path_text.h"
#include "core/update/update_description.h"

namespace qm::cli {
namespace {

enum ExitCode { kWritten = 0, kFailed = 1, kWrongArguments = 2 };

int Describe_Update(const ParsedArgs& args, Output& out) {
  // The fallback is empty so that a missing name takes the same refusal as an unusable one.
  const std::string project = args.Value_Or("--project", "");
  if (project.empty() || !Is_Safe_Project_Name(project)) {
    return out.Fail(kWrongArguments, "not a valid project name: '" + project + "' (see --help)");
  }
  const std::string ip = args.Value_Or("--ip", "");
  const auto address = Address_Argument(ip);
  if (!address) return out.Fail(kWrongArguments, address.message());

  // The updater is handed full paths, as the program forms them from its own folder.
  std::error_code ec;
  // absolute() joins a relative path to the current directory: run in /data, "ws" becomes
  // /data/ws. This overload reports a failure in ec instead of throwing.
  const std::filesystem::path workspace = std::filesystem::absolute(args.Value_Or("--workspace", ""), ec);
  if (const Status folder = Check_Workspace_Folder(workspace); ec || !folder) return out.Fail(kFailed, folder.message());
  // operator/ drops its left side when the right side is absolute, so the name has to pass
  // Is_Safe_Project_Name before it is joined here.
  const std::filesystem::path project_dir = Workspace_Folders(workspace).projects / project;
  if (!std::filesystem::is_directory(project_dir, ec)) {
    return out.Fail(kFailed, "no such project: " + text::Path_Text(project_dir));
  }

  // The option becomes a number through its first character: "2" gives '2' - '0' = 2. That works
  // for one-digit values only. Read-back is on for exactly "1" and off for other text.
  const UpdateRequest request =
      Request_In_Workspace(*address, args.Value_Or("--option", "0")[0] - '0', args.Value_Or("--read-back", "1") == "1",
                           workspace, project_dir);
  if (const Status written = Compile_XML_Parameter(request); !written) return out.Fail(kFailed, written.message());
  const std::string description = text::Path_Text(Update_Description_Path(workspace));
  out.Line(description);
  json::Writer document = out.Result(kWritten);
  document.Member("description", description);
  return out.json() ? out.Write(document, kWritten) : kWritten;
}

const CommandSyntax& DescribeUpdate_Syntax() {
  // The defaults named in these help texts have to agree with the fallbacks "0" and "1" in
  // Describe_Update.
  static const CommandSyntax syntax = {
      .program = "quillmere-cli describe-update",
      .description =
          "Writes DIR/Ethernet_Update.xml as the update dialog does before it starts the updater,\n"
          "without checking that the converter answers.",
      .options = {{"--workspace", "DIR", "the configurator's workspace (holds MASTER and PROJECTS)", true},
                  {"--project", "NAME", "a project folder under DIR/PROJECTS", true},
                  {"--ip", "A.B.C.D",
                   "the converter's address: four decimal numbers 0 to 255 (blanks around\n"
                   "them are dropped, 010 is 10), as the update dialog reads it",
                   true},
                  {"--option",
                   "N",
                   "0 firmware + configuration (default), 1 firmware, 2 configuration",
                   false,
                   {"0", "1", "2"}},
                  {"--read-back",
                   "N",
                   "1 the updater reads the written data back (default), 0 it does not",
                   false,
                   {"0", "1"}},
                  Json_Option()},
      .exit_codes = {{kWritten, "written"},
                     {kFailed,
                      "no such workspace or project, the description cannot be written\n"
                      "or the output cannot be written"},
                     {kWrongArguments, "wrong arguments"}}};
  return syntax;
}

}  // namespace

const Command kDescribeUpdateCommand = {
    "describe-update",
    "write the update description Ethernet_Update.xml",
    DescribeUpdate_Syntax,
    Describe_Update,
};

}  // namespace qm::cli
