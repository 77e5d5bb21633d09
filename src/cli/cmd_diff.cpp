/*
 * Compares two projects, two bank files, or a project with its last recorded configuration update,
 * and tells the outcome by exit code as well as by text or JSON. Diff chooses the way by
 * --last-update: Diff_Two compares decoded content, while Diff_With_Last_Update compiles the
 * project and sets its bank summaries against the recorded ones. Both build the whole output first
 * and write it once, and a failed write replaces the outcome with kError.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/read_file.h"
#include "core/base/text.h"
#include "core/image/compile.h"
#include "core/json/dump_tree.h"
#include "core/report/project_content.h"
#include "core/report/project_diff.h"
#include "core/update/update_history.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// 1 is a result here and not a failure, so failures in these functions go out as kError; a script
// can then tell "different" from "could not compare".
enum ExitCode { kEqual = 0, kDifferent = 1, kError = 2 };

// Two bank files, read within the bound of a bank file.
Result<report::DiffResult> Diff_Bank_Files_At(const std::string& a, const std::string& b) {
  // The first file is read and judged before the second, so when both are unreadable the message
  // is about A.
  const auto bytes_a = Read_Whole_File(a, image::kBankSize);
  if (!bytes_a) return bytes_a.status();
  const auto bytes_b = Read_Whole_File(b, image::kBankSize);
  if (!bytes_b) return bytes_b.status();
  return report::Diff_Bank_Files(*bytes_a, *bytes_b);
}

int Diff_Two(const std::string& a, const std::string& b, Output& out) {
  std::error_code ec;
  // With an error_code, is_directory returns false for a missing path instead of throwing. Two
  // missing paths therefore count as two files, and the read of the first one reports the error.
  const bool a_is_folder = fs::is_directory(a, ec);
  const bool b_is_folder = fs::is_directory(b, ec);
  if (a_is_folder != b_is_folder) {
    // A side that does not exist is the mistake to name, not the kinds of the two.
    const std::string& other = a_is_folder ? b : a;
    // Only one side is a folder here. If the other does not exist, the folder check is called for
    // its message alone; for example, an existing project and a mistyped second path give the
    // message about that path.
    if (!fs::exists(other, ec)) return out.Fail(kError, image::Check_Project_Folder(other).message());
    return out.Fail(kError, "cannot compare a project folder with a file");
  }
  if (a_is_folder) {
    // Both folders are checked before either is compared, A first.
    for (const std::string& project_dir : {a, b}) {
      if (Status project = image::Check_Project_Folder(project_dir); !project) return out.Fail(kError, project.message());
    }
  }
  // Both sides are of one kind by now, so a_is_folder decides for the two.
  const Result<report::DiffResult> diffed = a_is_folder ? report::Diff_Projects(a, b) : Diff_Bank_Files_At(a, b);
  if (!diffed) return out.Fail(kError, diffed.message());
  const report::DiffResult& result = *diffed;
  const int code = result.Equal() ? kEqual : kDifferent;
  const std::string shown = out.json() ? out.Document_Of(report::Diff_As_Tree(result), code)
                                       : text::Printable(report::Render_Diff_Text(result), true);
  if (const Status written = Write_Output("-", shown); !written) return out.Fail(kError, written.message());
  return code;
}

// The history record holds a summary of each bank file, so this comparison can tell which file
// differs but not which parameter. The steps run from cheap to costly: folder, history, last
// configuration update, and only then the compilation of the project.
int Diff_With_Last_Update(const std::string& project_dir, Output& out) {
  if (Status project = image::Check_Project_Folder(project_dir); !project) return out.Fail(kError, project.message());
  const Result<UpdateHistory> history = Read_Update_History(project_dir);
  if (!history) return out.Fail(kError, history.message());
  for (const std::string& warning : history->warnings) out.Warn(warning);
  // Null means that the history could be read but holds no configuration update, which leaves
  // nothing to compare with and is an error, not "equal".
  const UpdateRecord* last = Last_Configuration_Update(*history);
  if (last == nullptr) return out.Fail(kError, "no configuration update recorded in " + project_dir + "/" + kHistoryFileName);
  const Result<report::ProjectContent> project = report::Load_Project(project_dir);
  if (!project) return out.Fail(kError, project.message());
  const auto now = image::Summarise_Banks(project->images);
  // Whole summaries are compared, here and per file in the loop, though the text shows only the
  // CRC-32 of each.
  const bool changed = now != last->files;

  json::DumpNode tree = json::DumpNode::Object();
  tree.Add("last_update", json::DumpNode::Text(last->time)).Add("address", json::DumpNode::Text(last->address));
  std::string text = "last update: " + last->time + " to " + last->address + "\n";
  json::DumpNode files = json::DumpNode::Array();
  for (std::size_t i = 0; i < now.size(); ++i) {
    // Entries are paired by position, so both lists must keep the bank files in the same order.
    const image::BankFileSummary& sent = last->files[i];
    const bool same = now[i] == sent;
    text += "  " + now[i].name + ": crc32 " + sent.crc32 + " -> " + now[i].crc32 + (same ? " (same)" : " (differ)") + "\n";
    json::DumpNode file = json::DumpNode::Object();
    file.Add("file", json::DumpNode::Text(now[i].name))
        .Add("sent_crc32", json::DumpNode::Text(sent.crc32))
        .Add("now_crc32", json::DumpNode::Text(now[i].crc32))
        .Add("same", json::DumpNode::Bool(same));
    files.Push(std::move(file));
  }
  tree.Add("files", std::move(files)).Add("changed", json::DumpNode::Bool(changed));
  // The std::string is needed: a literal and the const char* chosen by the condition cannot be
  // added to each other.
  text += std::string("changed since the last update: ") + (changed ? "yes" : "no") + "\n";
  const int code = changed ? kDifferent : kEqual;
  if (const Status written = Write_Output("-", out.json() ? out.Document_Of(tree, code) : text::Printable(text, true));
      !written) {
    return out.Fail(kError, written.message());
  }
  return code;
}

int Diff(const ParsedArgs& args, Output& out) {
  const std::vector<std::string>& operands = args.positionals();
  if (args.Has("--last-update")) {
    // With --last-update a second path has no meaning and is refused rather than ignored.
    if (operands.size() != 1) return out.Fail(kError, "expected PROJECT_DIR alone with --last-update (see --help)");
    return Diff_With_Last_Update(operands[0], out);
  }
  if (operands.size() != 2) return out.Fail(kError, "expected A and B (see --help)");
  return Diff_Two(operands[0], operands[1], out);
}

const CommandSyntax& Diff_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli diff",
      .positionals = {"A", "B"},
      .required_positionals = 1,
      .description =
          "Compares two project folders or two bank files of the same kind by their decoded\n"
          "content: each parameter field, device, rule and function row that differs is shown\n"
          "with its path and both values (\"path: before -> after\"), followed by the size,\n"
          "CRC-32 and block checksum of each bank file on both sides. For two projects, the\n"
          "differences of the compiled images and those of the project files are listed apart:\n"
          "two projects may differ in their files (blanks, letter case, rows after a gap) and\n"
          "still give the same image.\n"
          "quillmere-cli diff PROJECT_DIR --last-update compares the project as it compiles now\n"
          "with the bank files of its last configuration update in PROJECT_DIR/history.jsonl,\n"
          "by their checksums.",
      .options = {{"--last-update", "", "compare PROJECT_DIR with its last configuration update"}, Json_Option()},
      .exit_codes = {{kEqual, "equal"},
                     {kDifferent, "different"},
                     {kError, "wrong arguments, a file that cannot be read, or the output cannot be written"}}};
  return syntax;
}

}  // namespace

// Since 1 already means "different", the entry carries kError, which is 2, as its last value.
const Command kDiffCommand = {
    "diff", "compare two projects or two bank files by their content", Diff_Syntax, Diff, kError,
};

}  // namespace qm::cli
