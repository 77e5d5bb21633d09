/*
 * Brings ProgramState to its starting values from the workspace folder and the settings file. The
 * order in Start_Up matters: the folder paths locate the settings, the settings name the language
 * and the project, and Set_Files needs the project folder that Restore_Active_Project has settled.
 * Failures on the way are not reported but lead to defaults, English or no active project.
 */
#include "core/app/startup.h"

#include <system_error>

#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/app/workspace.h"
#include "core/i18n/language_file.h"
#include "core/platform/atomic_file.h"

namespace qm {
namespace {

void Set_Workspace_Folders(ProgramState& state, std::filesystem::path exe_dir) {
  // "/a/b/" has no file name, and its parent path is "/a/b", so this drops just the ending
  // separator. A bare root is left as it is.
  if (!exe_dir.has_filename() && exe_dir.has_relative_path()) exe_dir = exe_dir.parent_path();
  const WorkspaceFolders folders = Workspace_Folders(exe_dir);
  state.ExeDir = folders.root;
  state.MasterDir = folders.master;
  state.ProjectsDir = folders.projects;
  state.LanguageDir = folders.language;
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
  // These three are not in the settings file, so they are reset here.
  state.LastReadBack = true;
  state.LastUpdateOption = 0;
  state.RowClipboard = {};
}

LoadedLanguage Read_Language(const std::filesystem::path& language_dir, const std::string& name) {
  LoadedLanguage language{name, Built_In_Strings()};
  if (Read_Lang_File(language.strings, Language_File_Path(language_dir, name))) return language;
  language.name = "English";
  // The result is ignored: if this file fails too, the language is still returned under the name
  // English.
  Read_Lang_File(language.strings, Language_File_Path(language_dir, language.name));
  return language;
}

void Load_Language(ProgramState& state) {
  LoadedLanguage language = Read_Language(state.LanguageDir, state.LanguageName);
  // Takes the name really used, so after a fallback the next Save_Setting stores English.
  state.LanguageName = std::move(language.name);
  state.Strings = std::move(language.strings);
}

void Restore_Active_Project(ProgramState& state) {
  std::error_code ec;
  // The name is tested first, so an unsafe one from the settings never becomes part of a path. An
  // empty one must fail too, as it would lead to ProjectsDir itself.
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
