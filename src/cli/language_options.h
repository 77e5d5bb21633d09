#pragma once

#include <vector>

#include "command_line/command_line.h"
#include "cli/output.h"
#include "core/i18n/ui_strings.h"

namespace qm::cli {

// --language NAME and --language-dir DIR, for commands whose output is in a language.
std::vector<OptionSyntax> Language_Options();

// The texts of the language those options name (English by default). Without a readable
// file for it English is used, as the configurator does, and a warning says so.
UiStrings Chosen_Language(const ParsedArgs& args, Output& out);

}  // namespace qm::cli
