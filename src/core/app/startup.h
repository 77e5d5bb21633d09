#pragma once

#include <filesystem>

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

// Init_Lang_Table, then the file of LanguageName. When that file is missing or
// unreadable, LanguageName becomes "English" and LanguageDir/English.lng, if it can
// be read, corrects the built-in texts.
void Load_Language(ProgramState& state);

// Whether the version-check timer runs: the user allows both the Internet and the check.
bool Version_Check_Enabled(const ProgramState& state);

}  // namespace qm
