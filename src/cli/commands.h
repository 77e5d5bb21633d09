#pragma once

#include <string_view>

#include "command_line/command_line.h"
#include "cli/output.h"

namespace qm::cli {

// One command of quillmere-cli. A new command is one such object in its own file and
// one entry in the table of main.cpp: the table parses its command line against `syntax`
// (answering --help and --version, refusing a wrong command line with the usage error
// code, as JSON too when --json is among the arguments) and then calls `run`.
struct Command {
  std::string_view name;
  std::string_view summary;  // one line of quillmere-cli --help
  // syntax().program is "quillmere-cli NAME". Made when first asked for: a run needs only its
  // own command's, and every command's texts and lists built before main (and freed after it)
  // were some hundred allocations in each run.
  const CommandSyntax& (*syntax)();
  int (*run)(const ParsedArgs& args, Output& out);
  // The exit code when standard output could not take what the command wrote there.
  int output_failed_code = 1;
};

extern const Command kStringsCommand;
extern const Command kCheckCommand;
extern const Command kCompileCommand;
extern const Command kDumpCommand;
extern const Command kDescribeUpdateCommand;
extern const Command kPingCommand;
extern const Command kUpdateCommand;
extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kDiffCommand;
extern const Command kHistoryCommand;
extern const Command kReportCommand;

}  // namespace qm::cli
