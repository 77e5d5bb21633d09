/*
 * Checks what Start_Up makes of a workspace folder and when Version_Check_Enabled says yes. Each
 * StartUp test has a temporary workspace of its own and puts there the folders, settings file or
 * leftovers it needs before calling Start_Up, then looks at the ProgramState and at the disk.
 * Where a second start matters, a fresh ProgramState is used, so that the stored project can reach
 * it only through the saved settings file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/app/startup.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends and
// Start_Up can read it at once. Binary mode keeps line ends as given. The parent folder must
// already exist, since std::ofstream makes none.
void Write_File(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The values go between the tags without escaping, so callers must pass text free of markup
// characters such as "<" and "&".
std::string Settings_With(const std::string& project, const std::string& language, const char* internet,
                          const char* update) {
  return "<Conf_Settings><lastproj><projectname>" + project + "</projectname></lastproj><lastlang><language>" +
         language + "</language></lastlang><lastinternet><enable_internet>" + internet +
         "</enable_internet><enable_update>" + update + "</enable_update></lastinternet></Conf_Settings>";
}

TEST(StartUp, AFirstRunMakesTheFoldersAndStartsWithTheDefaults) {
  test::TempWorkspace ws;
  ProgramState state;
  // These three values differ from the ones expected after the start, so the checks on them below
  // pass only if Start_Up resets them.
  state.LastReadBack = false;
  state.LastUpdateOption = 2;
  state.RowClipboard = {{"left", "over"}, {false, true}};
  Start_Up(state, ws.Root());

  EXPECT_EQ(state.ExeDir, ws.Root());
  for (const fs::path& folder : {state.MasterDir, state.ProjectsDir, state.LanguageDir}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
  EXPECT_EQ(state.MasterDir, ws.Root() / "MASTER");
  EXPECT_EQ(state.ProjectsDir, ws.Root() / "PROJECTS");
  EXPECT_EQ(state.LanguageDir, ws.Root() / "LANGUAGE");
  EXPECT_FALSE(state.Has_Active_Project());
  EXPECT_TRUE(state.ParGenFile.empty());
  EXPECT_EQ(state.ActiveProjectName, "");
  EXPECT_EQ(state.LastIpAddress, "192.168.2.205");
  EXPECT_EQ(state.LanguageName, "English");
  EXPECT_FALSE(Version_Check_Enabled(state));
  EXPECT_FALSE(state.EnableJumpFieldTables || state.DoubleClickAutoSize);
  EXPECT_EQ(state.Strings[9], "None Configuration Opened ");
  EXPECT_TRUE(state.LastReadBack);
  EXPECT_EQ(state.LastUpdateOption, 0);
  EXPECT_TRUE(state.RowClipboard.texts.empty() && state.RowClipboard.check_boxes.empty());
  // A start without stored settings must not write the settings file itself.
  EXPECT_FALSE(fs::exists(ws.Root() / "Quillmere.xml"));
}

TEST(StartUp, TheStoredProjectIsRestoredOnlyWhenItsFolderExistsAndItsNameIsSafe) {
  struct Case {
    std::string stored;
    bool make_folder;
    bool active;
  };
  // The names ".." and "../PROJECTS" lead to folders that do exist, so only the check of the name
  // can turn them down. " Alpha " gets a folder with the blanks in its name, next to "Alpha", and
  // the expected path keeps those blanks.
  const Case cases[] = {
      {"Alpha", true, true},
      {" Alpha ", true, true},
      {"Deleted", false, false},
      {"..", true, false},
      {"../PROJECTS", true, false},
      {"", true, false},
  };
  for (const Case& c : cases) {
    test::TempWorkspace ws;
    fs::create_directories(ws.Root() / "PROJECTS" / "Alpha");
    if (c.make_folder && !c.stored.empty()) fs::create_directories(ws.Root() / "PROJECTS" / c.stored);
    Write_File(ws.Root() / "Quillmere.xml", Settings_With(c.stored, "English", "0", "0"));
    ProgramState state;
    Start_Up(state, ws.Root());
    // The stored name stays in the state even when no project becomes active.
    EXPECT_EQ(state.ActiveProjectName, c.stored);
    EXPECT_EQ(state.Has_Active_Project(), c.active) << c.stored;
    if (c.active) {
      EXPECT_EQ(state.ActiveProjectDir, ws.Root() / "PROJECTS" / c.stored);
      EXPECT_EQ(state.Dali2AccessFile, ws.Root() / "PROJECTS" / c.stored / "DALI2_Access.xml");
    } else {
      EXPECT_TRUE(state.DaliAccessFile.empty()) << c.stored;
    }
  }
}

// A name whose folder is gone stays stored, so that restoring the folder brings the
// project back at the next start.
TEST(StartUp, AProjectWhoseFolderIsMissingIsWrittenBackUnchanged) {
  test::TempWorkspace ws;
  // The workspace has no language file for "Klingon", so English is used instead, while both flags
  // at "1" enable the version check.
  Write_File(ws.Root() / "Quillmere.xml", Settings_With("Deleted", "Klingon", "1", "1"));
  ProgramState state;
  Start_Up(state, ws.Root());
  ASSERT_FALSE(state.Has_Active_Project());
  EXPECT_EQ(state.LanguageName, "English");
  EXPECT_TRUE(Version_Check_Enabled(state));
  // The save has to come before the second Start_Up, which gets the project name from the file
  // written here.
  ASSERT_TRUE(Save_Setting(state).ok());

  fs::create_directories(ws.Root() / "PROJECTS" / "Deleted");
  ProgramState next;
  Start_Up(next, ws.Root());
  EXPECT_EQ(next.ActiveProjectDir, ws.Root() / "PROJECTS" / "Deleted");
  EXPECT_EQ(next.LanguageName, "English");
}

TEST(StartUp, TheStoredLanguageIsLoaded) {
  test::TempWorkspace ws;
  fs::create_directories(ws.Root() / "LANGUAGE");
  // The file's name without its extension is the stored language, and STR0 fills Strings[0].
  Write_File(ws.Root() / "LANGUAGE" / "Italiano.lng", "STR0 = Inizio\n");
  Write_File(ws.Root() / "Quillmere.xml", Settings_With("", "Italiano", "1", "0"));
  ProgramState state;
  Start_Up(state, ws.Root());
  EXPECT_EQ(state.LanguageName, "Italiano");
  EXPECT_EQ(state.Strings[0], "Inizio");
  EXPECT_FALSE(Version_Check_Enabled(state));
}

TEST(StartUp, TemporariesOfAnInterruptedSaveAreRemovedAndOtherFilesKept) {
  test::TempWorkspace ws;
  Write_File(ws.Root() / ".Quillmere.xml.tmp-Ab12Cd", "<Conf_Settings><lastproj>");
  // This name follows the same pattern but belongs to another file, so the cleanup has to match
  // the settings file's name and not just the ".tmp-" part.
  Write_File(ws.Root() / ".Other.xml.tmp-Ab12Cd", "kept");
  ProgramState state;
  Start_Up(state, ws.Root());
  EXPECT_FALSE(fs::exists(ws.Root() / ".Quillmere.xml.tmp-Ab12Cd"));
  EXPECT_TRUE(fs::exists(ws.Root() / ".Other.xml.tmp-Ab12Cd"));
}

TEST(StartUp, AWorkspaceFolderThatCannotBeMadeIsIgnored) {
  test::TempWorkspace ws;
  // A plain file of that name keeps the folder from being made. Start_Up must still make the other
  // two folders and load the texts.
  Write_File(ws.Root() / "MASTER", "a file where the folder should be");
  ProgramState state;
  Start_Up(state, ws.Root());
  EXPECT_TRUE(fs::is_directory(ws.Root() / "PROJECTS"));
  EXPECT_TRUE(fs::is_directory(ws.Root() / "LANGUAGE"));
  EXPECT_EQ(state.Strings[0], "Begin");
}

TEST(VersionCheckEnabled, OnlyWithBothInternetAndUpdate) {
  for (const bool internet : {false, true}) {
    for (const bool update : {false, true}) {
      ProgramState state;
      state.EnableInternet = internet;
      state.EnableUpdate = update;
      EXPECT_EQ(Version_Check_Enabled(state), internet && update);
    }
  }
}

}  // namespace
}  // namespace qm
