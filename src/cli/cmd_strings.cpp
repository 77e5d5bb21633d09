#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "core/app/program_state.h"
#include "core/app/startup.h"
#include "core/i18n/language_file.h"

namespace qm::cli {
namespace {

constexpr const char* kStringsHelp =
    "usage: quillmere-cli strings [--language-dir DIR] [--language NAME]\n"
    "\n"
    "Prints the UI string table in language-file form (UTF-8): one line\n"
    "'STRn = text' per index whose text is not a single blank. A text with blanks\n"
    "at its ends is written between pilcrows, an empty text as a lone pilcrow.\n"
    "\n"
    "  --language-dir DIR  folder of the language files (default: LANGUAGE beside the program)\n"
    "  --language NAME     language to load from DIR/NAME.lng (default: English);\n"
    "                      without that file English is used, as the configurator does\n";

struct StringsOptions {
  std::filesystem::path language_dir;
  std::string language = "English";
};

// Fills `options` from the arguments; false after printing the reason on stderr.
bool Parse_Strings_Args(const Args& args, StringsOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value = arg == "--language-dir" || arg == "--language";
    if (!takes_value) {
      std::fprintf(stderr, "quillmere-cli strings: unknown argument '%s' (see --help)\n", arg.c_str());
      return false;
    }
    if (i + 1 == args.size()) {
      std::fprintf(stderr, "quillmere-cli strings: %s needs a value\n", arg.c_str());
      return false;
    }
    const std::string& value = args[++i];
    if (arg == "--language-dir") {
      options.language_dir = value;
    } else {
      options.language = value;
    }
  }
  if (options.language_dir.empty()) options.language_dir = Executable_Folder() / "LANGUAGE";
  return true;
}

}  // namespace

int Cmd_Strings(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kStringsHelp, stdout);
    return 0;
  }
  StringsOptions options;
  if (!Parse_Strings_Args(args, options)) return 2;

  ProgramState state;
  state.LanguageDir = options.language_dir;
  state.LanguageName = options.language;
  Load_Language(state);
  if (state.LanguageName != options.language) {
    std::fprintf(stderr, "quillmere-cli strings: no readable language file for '%s'; English is used\n",
                 options.language.c_str());
  }
  const std::string text = Lang_File_Text(state.Strings);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "quillmere-cli strings: cannot write the output\n");
    return 1;
  }
  return 0;
}

}  // namespace qm::cli
