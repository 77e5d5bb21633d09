#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "core/app/program_state.h"
#include "core/app/startup.h"
#include "core/check/project_check.h"
#include "core/i18n/language_file.h"

namespace qm::cli {
namespace {

constexpr const char* kCheckHelp =
    "usage: quillmere-cli check PROJECT_DIR [--json] [--language NAME] [--language-dir DIR]\n"
    "\n"
    "Runs every check of the Set Communication and DALI Access windows, and the checks of\n"
    "the tables' consistency, over the project's ParGen.xml, DALI_Access.xml and\n"
    "DALI2_Access.xml, and lists every problem at once, one line each:\n"
    "  file:table:row:column: error|warning: text\n"
    "(row 0 and an empty column where the file has no rows or the problem is the whole file).\n"
    "\n"
    "  --json              one JSON document on stdout and nothing else\n"
    "  --language NAME     texts in the language of DIR/NAME.lng (default: English)\n"
    "  --language-dir DIR  folder of the language files (default: LANGUAGE beside the program)\n"
    "\n"
    "exit status: 0 no problem, 1 warnings only, 2 errors, 3 a file or the folder cannot be\n"
    "read, 4 wrong arguments\n";

enum ExitCode { kClean = 0, kWarnings = 1, kErrors = 2, kUnreadable = 3, kWrongArguments = 4 };

struct CheckOptions {
  std::filesystem::path project_dir;
  bool json = false;
  std::string language = "English";
  std::filesystem::path language_dir;
};

int Wrong(const std::string& reason) {
  std::fprintf(stderr, "quillmere-cli check: %s (see --help)\n", reason.c_str());
  return kWrongArguments;
}

// Fills `options`; the reason when the arguments do not fit.
std::string Parse_Check_Args(const Args& args, CheckOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--language" || arg == "--language-dir") {
      if (i + 1 == args.size()) return arg + " needs a value";
      const std::string& value = args[++i];
      if (arg == "--language") {
        options.language = value;
      } else {
        options.language_dir = value;
      }
    } else if (arg.starts_with("-")) {
      return "unknown argument '" + arg + "'";
    } else if (!options.project_dir.empty()) {
      return "more than one PROJECT_DIR: '" + arg + "'";
    } else {
      options.project_dir = arg;
    }
  }
  if (options.project_dir.empty()) return "PROJECT_DIR is missing";
  if (options.language_dir.empty()) options.language_dir = Executable_Folder() / "LANGUAGE";
  return {};
}

UiStrings Strings_For(const CheckOptions& options) {
  ProgramState state;
  state.LanguageDir = options.language_dir;
  state.LanguageName = options.language;
  Load_Language(state);
  if (state.LanguageName != options.language) {
    std::fprintf(stderr, "quillmere-cli check: no readable language file for '%s'; English is used\n",
                 options.language.c_str());
  }
  return state.Strings;
}

int Exit_Code(const check::ProjectCheck& result) {
  if (result.unreadable) return kUnreadable;
  if (result.Has_Errors()) return kErrors;
  return result.Has_Warnings() ? kWarnings : kClean;
}

}  // namespace

int Cmd_Check(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kCheckHelp, stdout);
    return 0;
  }
  CheckOptions options;
  if (const std::string wrong = Parse_Check_Args(args, options); !wrong.empty()) return Wrong(wrong);
  std::error_code ec;
  if (!std::filesystem::is_directory(options.project_dir, ec)) {
    std::fprintf(stderr, "quillmere-cli check: no project folder %s\n", options.project_dir.c_str());
    return kUnreadable;
  }
  const UiStrings strings = Strings_For(options);
  const check::ProjectCheck result =
      check::Check_Project(image::Project_Files_In(options.project_dir), strings);
  if (options.json) {
    std::fputs(check::Problems_Json(result).c_str(), stdout);
  } else {
    for (const check::Problem& problem : result.problems) std::puts(check::Problem_Line(problem).c_str());
  }
  return Exit_Code(result);
}

}  // namespace qm::cli
