/*
 * Runs the project check on one folder and prints the problems found, as text lines or as one JSON
 * document. The check's result is turned into an exit code once, and that code serves both the
 * JSON document and the process. Output is gathered whole before it is written, so a failed write
 * can still change the code returned.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/language_options.h"
#include "core/base/text.h"
#include "core/check/project_check.h"
#include "core/image/compile.h"
#include "core/i18n/language_file.h"

namespace qm::cli {
namespace {

enum ExitCode { kClean = 0, kWarnings = 1, kErrors = 2, kUnreadable = 3, kWrongArguments = 4 };

// The gravest finding wins, so the order of the tests matters: a result that is unreadable and
// also has errors gives 3, and one with both errors and warnings gives 2.
int Exit_Code(const check::ProjectCheck& result) {
  if (result.unreadable) return kUnreadable;
  if (result.Has_Errors()) return kErrors;
  return result.Has_Warnings() ? kWarnings : kClean;
}

int Check(const ParsedArgs& args, Output& out) {
  const std::filesystem::path project_dir = args.positionals()[0];
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return out.Fail(kUnreadable, project.message());
  }
  const UiStrings strings = Chosen_Language(args, out).strings;
  const check::ProjectCheck result = check::Check_Project(image::Project_Files_In(project_dir), strings);
  const int code = Exit_Code(result);
  // In text mode this stays empty when there are no problems.
  std::string shown;
  if (out.json()) {
    json::Writer document = out.Result(code);
    check::Write_Problems(document, result);
    shown = document.End_Object().Finish();
  } else {
    for (const check::Problem& problem : result.problems) shown += text::Printable(check::Problem_Line(problem)) + "\n";
  }
  // A failed write replaces the check's own code: a project with warnings only then ends with 3
  // instead of 1.
  if (const Status written = Write_Output("-", shown); !written) return out.Fail(kUnreadable, written.message());
  return code;
}

const CommandSyntax& Check_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli check",
      .positionals = {"PROJECT_DIR"},
      .required_positionals = 1,
      .description =
          "Runs every check of the Set Communication and DALI Access windows, and the checks of\n"
          "the tables' consistency, over the project's ParGen.xml, DALI_Access.xml and\n"
          "DALI2_Access.xml, and lists every problem at once, one line each:\n"
          "  file:table:row:column: error|warning: text\n"
          "(row 0 and an empty column where the file has no rows or the problem is the whole file).",
      .options = {Json_Option(), Language_Options()[0], Language_Options()[1]},
      .exit_codes = {{kClean, "no problem"},
                     {kWarnings, "warnings only"},
                     {kErrors, "errors"},
                     {kUnreadable, "a file or the folder cannot be read, or the output cannot be written"},
                     {kWrongArguments, "wrong arguments"}},
      .usage_error_code = kWrongArguments};
  return syntax;
}

}  // namespace

const Command kCheckCommand = {
    "check", "list every problem of a project's files at once", Check_Syntax, Check, kUnreadable,
};

}  // namespace qm::cli
