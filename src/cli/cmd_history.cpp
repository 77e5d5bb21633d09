/*
 * Lists the recorded updates of a project in the order in which the history holds them. History
 * checks the folder, reads the records and passes on the reader's warnings, then builds either one
 * line per record through Record_Text or a JSON array through Record_Tree, and writes it in one
 * piece. Damaged lines cost a warning but leave the exit code at 0.
 */
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/image/compile.h"
#include "core/json/dump_tree.h"
#include "core/update/update_history.h"

namespace qm::cli {
namespace {

enum ExitCode { kPrinted = 0, kUnreadable = 1, kWrongArguments = 2 };

// The fields come from the file: shown without their control characters.
std::string Record_Text(const UpdateRecord& record) {
  using text::Printable;
  // Each text field is cleaned on its own and the line end is added last, so a line break inside a
  // recorded address cannot start a false record. A record reads like "TIME  ADDRESS  option 0
  // read-back 1  exit 0", followed by name, size and CRC-32 of each file.
  std::string text = Printable(record.time) + "  " + Printable(record.address) + "  option " + text::Whole_Text(record.option) +
                     "  read-back " + (record.read_back ? "1" : "0") + "  exit " + text::Whole_Text(record.exit_code);
  for (const image::BankFileSummary& file : record.files) {
    text += "  " + Printable(file.name) + " " + text::Whole_Text(file.size) + " " + Printable(file.crc32);
  }
  return text + "\n";
}

int History(const ParsedArgs& args, Output& out) {
  const std::string& project_dir = args.positionals()[0];
  // A mistyped folder is the caller's fault, not an unreadable history.
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return out.Fail(kWrongArguments, project.message());
  }
  // A failed result means that the history as a whole could not be read; single bad lines arrive
  // as warnings beside the good records.
  const Result<UpdateHistory> history = Read_Update_History(project_dir);
  if (!history) return out.Fail(kUnreadable, history.message());
  for (const std::string& warning : history->warnings) out.Warn(warning);
  std::string text;
  if (out.json()) {
    // With no records the array is still added, so a reader of the JSON finds "updates" empty
    // rather than missing; the text form is then empty.
    json::DumpNode updates = json::DumpNode::Array();
    for (const UpdateRecord& record : history->records) updates.Push(Record_Tree(record));
    json::DumpNode tree = json::DumpNode::Object();
    tree.Add("updates", std::move(updates));
    text = out.Document_Of(tree, kPrinted);
  } else {
    for (const UpdateRecord& record : history->records) text += Record_Text(record);
  }
  if (const Status written = Write_Output("-", text); !written) return out.Fail(kUnreadable, written.message());
  return kPrinted;
}

const CommandSyntax& History_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli history",
      .positionals = {"PROJECT_DIR"},
      .required_positionals = 1,
      .description =
          "Prints the device updates of the project that the updater reported successful, oldest\n"
          "first, from PROJECT_DIR/history.jsonl: time (UTC), address, option, read-back, the\n"
          "updater's exit code and each bank file's size and CRC-32. A damaged line is skipped\n"
          "with a warning on stderr. --json gives the records in order under \"updates\".",
      .options = {Json_Option()},
      .exit_codes = {{kPrinted, "printed (an empty history included)"},
                     {kUnreadable, "the file cannot be read, or the output cannot be written"},
                     {kWrongArguments, "wrong arguments, or PROJECT_DIR is no project folder"}}};
  return syntax;
}

}  // namespace

const Command kHistoryCommand = {
    "history",
    "print the successful device updates of a project",
    History_Syntax,
    History,
};

}  // namespace qm::cli
