#pragma once

#include <filesystem>
#include <string>

#include "core/app/program_state.h"

namespace qm {

// The start-up of the program's state, run once while the main window is built:
// sets ExeDir and the three workspace folders, creating each one that is missing
// (failures ignored); removes temporaries left by an interrupted settings save;
// reads the settings file; runs Load_Language; restores the stored project when its
// name is safe and its folder exists; runs Set_Files; resets the update dialog
// memory and the row clipboard.
void Start_Up(ProgramState& state, const std::filesystem::path& exe_dir);

// Makes the stored project active when ActiveProjectName is a safe name whose folder
// exists under ProjectsDir; otherwise no project is active and the name is kept.
void Restore_Active_Project(ProgramState& state);

// The string table of every program: the built-in texts, corrected by the file of language
// `name` in `language_dir`. When that file is missing or unreadable, the language becomes
// "English" and language_dir/English.lng, if it can be read, corrects the built-in texts.
struct LoadedLanguage {
  std::string name;  // the language whose texts these are
  UiStrings strings;
};
LoadedLanguage Read_Language(const std::filesystem::path& language_dir, const std::string& name);

// Read_Language of LanguageDir and LanguageName into Strings and LanguageName.
void Load_Language(ProgramState& state);

// Whether the version-check timer runs: the user allows both the Internet and the check.
bool Version_Check_Enabled(const ProgramState& state);

}  // namespace qm
