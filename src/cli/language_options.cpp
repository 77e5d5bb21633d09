#include "cli/language_options.h"

#include <filesystem>
#include <string>

#include "core/app/program_state.h"
#include "core/app/startup.h"
#include "core/platform/own_program.h"

namespace qm::cli {

std::vector<OptionSyntax> Language_Options() {
  return {{"--language", "NAME",
           "texts of DIR/NAME.lng (default: English); without that file\nEnglish is used, as the configurator does"},
          {"--language-dir", "DIR", "folder of the language files (default: LANGUAGE beside the program)"}};
}

UiStrings Chosen_Language(const ParsedArgs& args, Output& out) {
  const std::string language = args.Value_Or("--language", "English");
  ProgramState state;
  state.LanguageDir = args.Has("--language-dir") ? std::filesystem::path(args.Value_Or("--language-dir", ""))
                                                  : Executable_Folder() / "LANGUAGE";
  state.LanguageName = language;
  Load_Language(state);
  if (state.LanguageName != language) out.Warn("no readable language file for '" + language + "'; English is used");
  return state.Strings;
}

}  // namespace qm::cli
