#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "core/image/dump_tree.h"
#include "core/report/update_history.h"

namespace qm::cli {
namespace {

constexpr const char* kHistoryHelp =
    "usage: quillmere-cli history PROJECT_DIR [--json]\n"
    "\n"
    "Prints the device updates of the project that the updater reported successful, oldest\n"
    "first, from PROJECT_DIR/history.jsonl: time (UTC), address, option, read-back, the\n"
    "updater's exit code and each bank file's size and CRC-32. A damaged line is skipped\n"
    "with a warning on stderr. --json prints the records as one JSON array.\n"
    "\n"
    "exit status: 0 printed (an empty history included), 1 the file cannot be read,\n"
    "2 wrong arguments\n";

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "quillmere-cli history: %s\n", message.c_str());
  return code;
}

std::string Record_Text(const report::UpdateRecord& record) {
  std::string text = record.time + "  " + record.address + "  option " + std::to_string(record.option) +
                     "  read-back " + (record.read_back ? "1" : "0") + "  exit " + std::to_string(record.exit_code);
  for (const report::BankFileSummary& file : record.files) {
    text += "  " + file.name + " " + std::to_string(file.size) + " " + file.crc32;
  }
  return text + "\n";
}

}  // namespace

int Cmd_History(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kHistoryHelp, stdout);
    return 0;
  }
  std::string project_dir;
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg.starts_with("-") || !project_dir.empty()) {
      return Fail(2, "unexpected argument '" + arg + "' (see --help)");
    } else {
      project_dir = arg;
    }
  }
  if (project_dir.empty()) return Fail(2, "expected PROJECT_DIR (see --help)");

  report::UpdateHistory history;
  if (Status read = report::Read_Update_History(project_dir, history); !read) return Fail(1, read.message());
  for (const std::string& warning : history.warnings) std::fprintf(stderr, "quillmere-cli history: %s\n", warning.c_str());
  std::string out = json ? "[" : "";
  for (std::size_t i = 0; i < history.records.size(); ++i) {
    out += json ? (i == 0 ? "\n  " : ",\n  ") + report::History_Line(history.records[i]) : Record_Text(history.records[i]);
  }
  if (json) out += history.records.empty() ? "]\n" : "\n]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace qm::cli
