#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "core/app/projects.h"
#include "core/platform/status.h"
#include "core/update/update_description.h"

namespace qm::cli {
namespace {

constexpr const char* kUsage =
    "usage: quillmere-cli describe-update --workspace DIR --project NAME --ip A.B.C.D\n"
    "                                     [--option 0|1|2] [--read-back 0|1]\n"
    "\n"
    "Writes DIR/Ethernet_Update.xml as the update dialog does before it starts the updater,\n"
    "without checking that the converter answers.\n"
    "\n"
    "  --workspace DIR  the configurator's workspace (holds MASTER and PROJECTS)\n"
    "  --project NAME   a project folder under DIR/PROJECTS\n"
    "  --ip A.B.C.D     the converter's address, four decimal numbers 0 to 255\n"
    "  --option N       0 firmware + configuration (default), 1 firmware, 2 configuration\n"
    "  --read-back N    1 the updater reads the written data back (default), 0 it does not\n";

constexpr const char* kOptionNames[] = {"--workspace", "--project", "--ip", "--option", "--read-back"};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillmere-cli describe-update: %s\n", message.c_str());
  return 1;
}

int Usage_Error(const std::string& message) {
  std::fprintf(stderr, "quillmere-cli describe-update: %s (see --help)\n", message.c_str());
  return 2;
}

bool Is_Known_Option(const std::string& name) {
  for (const char* known : kOptionNames) {
    if (name == known) return true;
  }
  return false;
}

// "--name value" pairs; a failure for anything else.
Status Parse_Options(const Args& args, std::map<std::string, std::string>& options) {
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    if (!Is_Known_Option(name)) return Status::Failed("unknown argument '" + name + "'");
    if (i + 1 >= args.size()) return Status::Failed(name + " needs a value");
    if (!options.emplace(name, args[i + 1]).second) return Status::Failed(name + " is given twice");
  }
  return Status::Ok();
}

// One octet of a dotted address: 1 to 3 digits, no leading zero, at most 255.
bool Is_Octet(const std::string& part) {
  if (part.empty() || part.size() > 3) return false;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
  }
  if (part.size() > 1 && part.front() == '0') return false;
  return std::stoi(part) <= 255;
}

// Exactly four octets joined by single dots, nothing around them.
std::optional<std::array<std::string, 4>> Dotted_Quad(const std::string& text) {
  std::array<std::string, 4> parts;
  size_t start = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t dot = i < 3 ? text.find('.', start) : text.size();
    if (dot == std::string::npos) return std::nullopt;
    parts[i] = text.substr(start, dot - start);
    if (!Is_Octet(parts[i])) return std::nullopt;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

int Cmd_Describe_Update(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::map<std::string, std::string> options;
  if (const Status parsed = Parse_Options(args, options); !parsed) return Usage_Error(parsed.message());
  for (const char* required : {"--workspace", "--project", "--ip"}) {
    if (!options.count(required)) return Usage_Error(std::string(required) + " is missing");
  }

  const std::string& project = options["--project"];
  if (project.empty() || !Is_Safe_Project_Name(project))
    return Usage_Error("not a valid project name: '" + project + "'");
  const auto address = Dotted_Quad(options["--ip"]);
  if (!address) return Usage_Error("not a dotted IPv4 address: '" + options["--ip"] + "'");
  const std::string option_text = options.count("--option") ? options["--option"] : "0";
  const std::optional<UpdateOption> option =
      option_text.size() == 1 ? Update_Option_From_Index(option_text[0] - '0') : std::nullopt;
  if (!option) return Usage_Error("--option must be 0, 1 or 2");
  const std::string read_back = options.count("--read-back") ? options["--read-back"] : "1";
  if (read_back != "0" && read_back != "1") return Usage_Error("--read-back must be 0 or 1");

  // The updater is handed full paths, as the program forms them from its own folder.
  std::error_code ec;
  const std::filesystem::path workspace = std::filesystem::absolute(options["--workspace"], ec);
  if (ec || !std::filesystem::is_directory(workspace, ec))
    return Fail("no such workspace folder: " + workspace.string());
  const std::filesystem::path project_dir = workspace / "PROJECTS" / project;
  if (!std::filesystem::is_directory(project_dir, ec)) return Fail("no such project: " + project_dir.string());

  UpdateRequest request;
  request.address = *address;
  request.option = *option;
  request.read_back = read_back == "1";
  request.exe_dir = workspace;
  request.master_dir = workspace / "MASTER";
  request.active_project_dir = project_dir;
  if (const Status written = Compile_XML_Parameter(request); !written) return Fail(written.message());
  std::printf("%s\n", Update_Description_Path(workspace).string().c_str());
  return 0;
}

}  // namespace qm::cli
