/*
 * Handles the choice of a text language for commands that offer one. Chosen_Language loads the
 * texts the options ask for and falls back to English with a warning, while Listed_Language is
 * strict and turns an unknown name into a failure.
 */
#include "cli/language_options.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "core/app/startup.h"
#include "core/app/workspace.h"
#include "core/base/text.h"
#include "core/i18n/language_file.h"
#include "core/platform/own_program.h"

namespace qm::cli {

std::vector<OptionSyntax> Language_Options() {
  return {{"--language", "NAME",
           "texts of DIR/NAME.lng (default: English); without that file\nEnglish is used, as the configurator does"},
          {"--language-dir", "DIR", "folder of the language files (default: LANGUAGE beside the program)"}};
}

LoadedLanguage Chosen_Language(const ParsedArgs& args, Output& out) {
  const std::string language = args.Value_Or("--language", "English");
  // Without --language-dir the folder is derived from where the program lies, not from the current
  // directory.
  const std::filesystem::path language_dir = args.Has("--language-dir")
                                                 ? std::filesystem::path(args.Value_Or("--language-dir", ""))
                                                 : Workspace_Folders(Executable_Folder()).language;
  LoadedLanguage loaded = Read_Language(language_dir, language);
  // The fallback is recognised by the loaded name differing from the requested one. The comparison
  // is exact, so it relies on Read_Language giving back the name as it was asked for when the file
  // was read.
  if (loaded.name != language) out.Warn("no readable language file for '" + language + "'; English is used");
  return loaded;
}

Result<std::string> Listed_Language(const std::filesystem::path& language_dir, const std::string& name) {
  std::vector<std::string> names = Language_Names(language_dir);
  const auto english = [](const std::string& listed) { return listed == "English"; };
  // English is built in and must be offered even when the folder has no file for it. Appending
  // breaks the order, hence the sort: Deutsch and Polski become Deutsch, English, Polski.
  if (std::none_of(names.begin(), names.end(), english)) {
    names.push_back("English");
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return text::Compare_Ignoring_Case(a, b) < 0; });
  }
  std::string listing;
  for (const std::string& listed : names) {
    // Returns the listed spelling, so "english" gives "English". The listing grows alongside and
    // is complete only when no name matched, which is the one case that uses it.
    if (text::Equal_Ignoring_Case(listed, name)) return listed;
    listing += (listing.empty() ? "" : ", ") + listed;
  }
  return Result<std::string>::Failed("no language '" + name + "'; the languages are " + listing);
}

}  // namespace qm::cli
