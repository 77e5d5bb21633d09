#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "cli/output.h"
#include "core/app/startup.h"
#include "core/platform/result.h"

namespace qm::cli {

// --language NAME and --language-dir DIR, for commands whose output is in a language.
std::vector<OptionSyntax> Language_Options();

// The texts of the language those options name (English by default; Read_Language). Without a
// readable file for it English is used, as the configurator does, and a warning says so.
LoadedLanguage Chosen_Language(const ParsedArgs& args, Output& out);

// `name` as the languages of `language_dir` (Language_Names) and the built-in English spell
// it, matched ignoring letter case; an unknown name fails, listing the languages there are.
Result<std::string> Listed_Language(const std::filesystem::path& language_dir, const std::string& name);

}  // namespace qm::cli
