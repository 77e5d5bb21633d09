#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/program_state.h"

namespace qm {

// UI texts of the refusals of a new project name.
inline constexpr int kTextProjectFolderNotCreated = 105;
inline constexpr int kTextProjectFolderExists = 106;
inline constexpr int kTextProjectNameEmpty = 107;

// A project name becomes one folder name under ProjectsDir. Refused: the empty name,
// ".", "..", names holding "/" or "\" and names holding a control character, so that
// a name can never reach outside ProjectsDir. Blanks at the ends are allowed.
bool Is_Safe_Project_Name(const std::string& name);

// Recomputes ParGenFile, DaliAccessFile and Dali2AccessFile from ActiveProjectDir;
// all three are empty while no project is active.
void Set_Files(ProgramState& state);

// Confirms a new project name, checks in this order: empty (107), unsafe (105),
// folder exists (106), folder cannot be created (105). On success the folder and its
// bin subfolder exist, the project is active, Set_Files has run, and the result is
// empty; otherwise the result is the UI text to show and nothing was created.
std::optional<int> Create_Project(ProgramState& state, const std::string& name);

// The names of the project folders in ProjectsDir, in the order the folder listing
// gives them (no sorting). Files and names that are not safe project names are left out.
std::vector<std::string> List_Projects(const std::filesystem::path& projects_dir);

// The entry of `names` to preselect in the open dialog: the first one equal, ignoring
// letter case, to the active project's folder name, else the first one; -1 for an
// empty list.
int Preselect_Project(const std::vector<std::string>& names, const ProgramState& state);

// Makes `name` the active project (the open dialog's choice) and runs Set_Files.
// An empty or unsafe name leaves no project active; ActiveProjectName takes `name`.
void Open_Project(ProgramState& state, const std::string& name);

}  // namespace qm
