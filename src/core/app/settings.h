#pragma once

#include <filesystem>
#include <string_view>

#include "core/app/program_state.h"
#include "core/platform/status.h"

namespace qm {

// ExeDir/Quillmere.xml
std::filesystem::path Setting_File(const ProgramState& state);

// Reads the persisted values (ActiveProjectName, LastIpAddress, LanguageName and the
// four options) from the settings file. Each value is looked up on its own and takes
// its default when it is missing or not plain text; a missing or unparsable file
// gives every default. Nothing is reported.
void Read_Setting(ProgramState& state);

// The same rules for the bytes of a settings document held in memory.
void Read_Setting_Buffer(ProgramState& state, std::string_view bytes);

// The settings document of the current state: root Conf_Settings, groups and values
// in their fixed order, booleans as "1"/"0", no declaration, no added whitespace.
std::string Setting_Document_Text(const ProgramState& state);

// Replaces the settings file atomically with Setting_Document_Text. On failure the
// old file is left whole and the message holds the system's reason.
Status Save_Setting(const ProgramState& state);

}  // namespace qm
