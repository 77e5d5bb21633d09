#include "core/app/startup.h"

#include <system_error>

#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/i18n/language_file.h"
#include "core/platform/atomic_file.h"

namespace qm {
namespace {

void Set_Workspace_Folders(ProgramState& state, std::filesystem::path exe_dir) {
  if (!exe_dir.has_filename() && exe_dir.has_relative_path()) exe_dir = exe_dir.parent_path();
  state.ExeDir = exe_dir;
  state.MasterDir = exe_dir / "MASTER";
  state.ProjectsDir = exe_dir / "PROJECTS";
  state.LanguageDir = exe_dir / "LANGUAGE";
}

// One level each; a folder that cannot be made is left to fail where it is needed.
void Create_Workspace_Folders(const ProgramState& state) {
  for (const std::filesystem::path* folder : {&state.MasterDir, &state.ProjectsDir, &state.LanguageDir}) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*folder, ec)) std::filesystem::create_directory(*folder, ec);
  }
}

}  // namespace

void Start_Up(ProgramState& state, const std::filesystem::path& exe_dir) {
  Set_Workspace_Folders(state, exe_dir);
  Create_Workspace_Folders(state);
  Remove_Stale_Temporaries(Setting_File(state));
  state.ActiveProjectName.clear();
  state.ActiveProjectDir.clear();
  Read_Setting(state);
  Load_Language(state);
  Restore_Active_Project(state);
  Set_Files(state);
  state.LastReadBack = true;
  state.LastUpdateOption = 0;
  state.RowClipboard = {};
}

void Load_Language(ProgramState& state) {
  Init_Lang_Table(state.Strings);
  if (Read_Lang_File(state.Strings, Language_File_Path(state.LanguageDir, state.LanguageName))) return;
  state.LanguageName = "English";
  Read_Lang_File(state.Strings, Language_File_Path(state.LanguageDir, state.LanguageName));
}

void Restore_Active_Project(ProgramState& state) {
  std::error_code ec;
  const bool restorable = Is_Safe_Project_Name(state.ActiveProjectName) &&
                          std::filesystem::is_directory(state.ProjectsDir / state.ActiveProjectName, ec);
  if (restorable) {
    state.ActiveProjectDir = state.ProjectsDir / state.ActiveProjectName;
  } else {
    state.ActiveProjectDir.clear();
  }
}

bool Version_Check_Enabled(const ProgramState& state) { return state.EnableInternet && state.EnableUpdate; }

}  // namespace qm
