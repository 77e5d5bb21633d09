/*
 * Finds the command named by the first argument and runs it with the remaining ones. main answers
 * the tool-wide help and version requests itself; everything else goes through Run, which parses
 * against the command's own syntax, reports a wrong command line, and calls the command. Run then
 * flushes standard output, so that lost output turns a success into a failure.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "core/platform/own_program.h"

namespace {

using namespace qm::cli;

// The order here is the order of the commands in the tool's help.
const Command* const kCommands[] = {
    &kStringsCommand, &kCheckCommand, &kCompileCommand, &kDumpCommand,   &kDescribeUpdateCommand,
    &kPingCommand,    &kUpdateCommand, &kExportCommand,  &kImportCommand, &kDiffCommand,
    &kHistoryCommand, &kReportCommand,
};

// Serves only the help text: main picks the command by itself and never parses against this
// syntax. It is put together from the table on first use, so a new table entry shows up without a
// change here.
const CommandSyntax& Tool_Syntax() {
  static const CommandSyntax syntax = [] {
    CommandSyntax tool;
    tool.program = "quillmere-cli";
    tool.positionals = {"COMMAND", "ARGS..."};
    tool.required_positionals = 1;
    tool.description = "The configurator's steps without windows. Commands:\n";
    for (const Command* command : kCommands) {
      std::string line = "  " + std::string(command->name);
      // Pads the name so that the summaries line up: "  update" has 8 characters and gets 11
      // spaces. resize also cuts, so a command name must stay below 17 characters to keep a space
      // before its summary.
      line.resize(19, ' ');
      tool.description += line + std::string(command->summary) + "\n";
    }
    tool.description += "\nquillmere-cli COMMAND --help describes one command and its exit codes.";
    tool.exit_codes = {{0, "the command's own exit codes"}, {2, "no command, or an unknown one"}};
    return tool;
  }();
  return syntax;
}

// --json among the words before "--", also in a command line that is otherwise wrong.
bool Asks_For_Json(const Args& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--json") return true;
  }
  return false;
}

int Run(const Command& command, const Args& args) {
  const CommandSyntax& syntax = command.syntax();
  const ParseResult parsed = Parse_Command_Line(syntax, args);
  const bool has_json_option = Find_Option(syntax, "--json") != nullptr;
  // The mode is read from the raw words, not from parsed.args, so that a wrong command line can
  // still be answered in JSON. A command without a --json option stays in plain mode even if the
  // word was typed.
  Output out(command.name, has_json_option && Asks_For_Json(args));
  switch (parsed.kind) {
    case ParseResult::Kind::Help:
    case ParseResult::Kind::Version:
      // Dereferenced without a test, so it counts on a value being there for both Help and
      // Version.
      return *Exit_Before_Running(syntax, parsed);
    case ParseResult::Kind::Wrong:
      return out.Fail(syntax.usage_error_code, parsed.error + " (see --help)");
    case ParseResult::Kind::Run:
      break;
  }
  const int code = command.run(parsed.args, out);
  // A result that never reached standard output (a full disk, a closed pipe) is no success.
  if (const qm::Status flushed = Flush_Standard_Output(); !flushed) {
    std::fprintf(stderr, "quillmere-cli %s: %s\n", std::string(command.name).c_str(), flushed.message().c_str());
    // A failure code from the command itself is kept, since it tells more; only a 0 is replaced.
    return code != 0 ? code : command.output_failed_code;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  qm::Use_Binary_Standard_Streams();
  const std::vector<std::string> arguments = qm::Program_Arguments(argc, argv);
  // A view into `arguments`, which must therefore outlive it and stay unchanged. It is empty when
  // no command was typed.
  const std::string_view name = arguments.size() >= 2 ? std::string_view(arguments[1]) : "";
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(Help_Text(Tool_Syntax()).c_str(), stdout);
    return 0;
  }
  if (name == "--version") {
    std::fputs(Version_Text("quillmere-cli").c_str(), stdout);
    return 0;
  }
  for (const Command* command : kCommands) {
    // No command has an empty name, so a match means that at least two arguments exist and begin()
    // + 2 is in range. From "quillmere-cli update --json" the command receives just "--json".
    if (command->name == name) return Run(*command, Args(arguments.begin() + 2, arguments.end()));
  }
  if (name.empty()) {
    std::fprintf(stderr, "quillmere-cli: expected COMMAND (see quillmere-cli --help)\n");
  } else {
    std::fprintf(stderr, "quillmere-cli: unknown command '%s' (see quillmere-cli --help)\n", arguments[1].c_str());
  }
  // The same 2 that Tool_Syntax lists for a missing or unknown command.
  return 2;
}
