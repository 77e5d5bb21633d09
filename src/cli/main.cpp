#include <cstdio>
#include <string_view>

#include "cli/commands.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(const qm::cli::Args&);
};

constexpr Command kCommands[] = {
    {"strings", "print the UI string table in language-file form", qm::cli::Cmd_Strings},
    {"check", "list every problem of a project's files at once", qm::cli::Cmd_Check},
    {"compile", "check a project and compile it into its three bank files", qm::cli::Cmd_Compile},
    {"dump", "decode a bank file into readable text", qm::cli::Cmd_Dump},
    {"describe-update", "write the update description Ethernet_Update.xml", qm::cli::Cmd_Describe_Update},
    {"ping", "check that a converter answers ICMP echo requests", qm::cli::Cmd_Ping},
    {"update", "compile, check reachability and run the updater", qm::cli::Cmd_Update},
    {"export", "write one DALI table of a project as CSV", qm::cli::Cmd_Export},
    {"import", "replace one DALI table of a project with a CSV file", qm::cli::Cmd_Import},
    {"diff", "compare two projects or two bank files by their content", qm::cli::Cmd_Diff},
    {"history", "print the successful device updates of a project", qm::cli::Cmd_History},
};

void Print_Usage(std::FILE* out) {
  std::fprintf(out, "usage: quillmere-cli COMMAND [ARGS...]\n\ncommands:\n");
  for (const Command& command : kCommands) {
    std::fprintf(out, "  %-16.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  }
  std::fprintf(out, "\nquillmere-cli COMMAND --help describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Print_Usage(stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    Print_Usage(stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (command.name == name) return command.run(qm::cli::Args(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "quillmere-cli: unknown command '%s' (see quillmere-cli --help)\n", argv[1]);
  return 2;
}
