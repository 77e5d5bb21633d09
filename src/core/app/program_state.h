#pragma once

#include <filesystem>
#include <string>

#include "core/base/build_identity.h"
#include "core/dali/row_clipboard.h"
#include "core/i18n/ui_strings.h"

namespace qm {

// The program-wide state: one instance, owned by the application and handed to
// every part by reference. Paths are built with the platform's separator.
struct ProgramState {
  std::filesystem::path ExeDir;       // the workspace: the folder of the executable
  std::filesystem::path MasterDir;    // ExeDir/MASTER
  std::filesystem::path ProjectsDir;  // ExeDir/PROJECTS
  std::filesystem::path LanguageDir;  // ExeDir/LANGUAGE

  std::string ActiveProjectName;
  std::filesystem::path ActiveProjectDir;  // empty exactly when no project is active

  std::filesystem::path ParGenFile;
  std::filesystem::path DaliAccessFile;
  std::filesystem::path Dali2AccessFile;

  // Persisted in the settings file.
  std::string LastIpAddress = kDefaultIpAddress;
  std::string LanguageName = "English";
  bool EnableInternet = false;
  bool EnableUpdate = false;
  bool EnableJumpFieldTables = false;
  bool DoubleClickAutoSize = false;
  std::string WineProgram;  // starts a Windows updater; empty: Wine is looked for on PATH

  // Update dialog memory, for this run only.
  int LastUpdateOption = 0;
  bool LastReadBack = true;

  // Last row copied from a table of the DALI Access window.
  dali::RowClipboard RowClipboard;

  // Scheme and host of the maker's web server; empty means no web access at all.
  std::string MakerWebServer = kMakerWebServer;

  UiStrings Strings;

  bool Has_Active_Project() const { return !ActiveProjectDir.empty(); }
};

}  // namespace qm
