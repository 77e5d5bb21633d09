/*
 * Checks how project folders are created, listed, preselected and opened, each time through
 * ProgramState and a temporary projects folder. Creating or opening a valid name sets the active
 * folder and the paths of its three XML files together; a refused creation must leave both disk
 * and state as they were. Names are treated as UTF-8 bytes, and cases a platform cannot take are
 * skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/app/projects.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Names the Windows build cannot take yet, there skipped: names that end in a space or a dot
// (Windows drops those characters), and names beyond ASCII (its C++ library turns a path's
// narrow text into UTF-16 by the C locale, not as UTF-8).
#ifdef _WIN32
constexpr bool kNarrowPathsAreNotUtf8 = true;
#else
constexpr bool kNarrowPathsAreNotUtf8 = false;
#endif

bool Is_Ascii(std::string_view name) {
  // Without the cast, a signed char such as 0xC3 would be negative and count as ASCII.
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class Projects : public ::testing::Test {
 protected:
  Projects() {
    ws_.Apply_To(state_);
    fs::create_directories(state_.ProjectsDir);
  }
  // Walks the whole workspace and not just ProjectsDir, so that a folder made beside it by a name
  // like "../Escaped" shows up too. Sorting is needed because the iteration order is unspecified
  // and the lists are compared as a whole.
  std::vector<std::string> Folder_Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(ws_.Root())) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempWorkspace ws_;
  ProgramState state_;
};

TEST_F(Projects, ANewNameMakesTheFolderWithBinAndTheProjectActive) {
  // Names are taken as given: blanks at either end stay, and "..." is an ordinary name, unlike "."
  // and "..".
  for (const std::string name : {"Alpha", " Sala 2 ", "Progetto \xC3\xA8", "a.b", "..."}) {
    if (kNarrowPathsAreNotUtf8 && (name.back() == ' ' || name.back() == '.' || !Is_Ascii(name))) continue;
    ASSERT_EQ(Create_Project(state_, name), std::nullopt) << name;
    const fs::path folder = state_.ProjectsDir / name;
    EXPECT_TRUE(fs::is_directory(folder / "bin")) << name;
    EXPECT_TRUE(fs::is_empty(folder / "bin")) << name;
    EXPECT_EQ(state_.ActiveProjectName, name);
    EXPECT_EQ(state_.ActiveProjectDir, folder);
    EXPECT_EQ(state_.ParGenFile, folder / "ParGen.xml");
    EXPECT_EQ(state_.DaliAccessFile, folder / "DALI_Access.xml");
    EXPECT_EQ(state_.Dali2AccessFile, folder / "DALI2_Access.xml");
  }
}

TEST_F(Projects, RefusedNamesShowTheirTextAndCreateNothing) {
  fs::create_directory(state_.ProjectsDir / "Existing");
  std::ofstream(state_.ProjectsDir / "plain file") << "x";
  struct Case {
    std::string name;
    int text;
  };
  // An empty name gives text 107 and an existing folder 106; everything else gives 105, including
  // a plain file in the way, separators of either kind and control characters. The name with a NUL
  // needs its length, 5, spelled out, since a bare literal would end at the NUL. The bytes C2 85
  // are the control character U+0085 in UTF-8.
  const Case cases[] = {
      {"", 107},
      {"Existing", 106},
      {"plain file", 105},
      {".", 105},
      {"..", 105},
      {"../Escaped", 105},
      {"a/b", 105},
      {"/tmp/absolute", 105},
      {"a\\b", 105},
      {"tab\there", 105},
      {"line\nend", 105},
      {std::string("nul\0x", 5), 105},
      {"del\x7F", 105},
      {"c1 \xC2\x85", 105},
  };
  state_.ActiveProjectName = "Previous";
  // Taken after "Existing" and "plain file" are made, so both belong to the expected state.
  const std::vector<std::string> before = Folder_Names();
  for (const Case& c : cases) {
    EXPECT_EQ(Create_Project(state_, c.name), c.text) << c.name;
    EXPECT_EQ(Folder_Names(), before) << c.name;
    EXPECT_EQ(state_.ActiveProjectName, "Previous") << c.name;
    EXPECT_FALSE(state_.Has_Active_Project()) << c.name;
  }
}

TEST_F(Projects, WithoutTheProjectsFolderANameIsRefusedWith105) {
  // fs::remove deletes a folder only when it is empty, which holds here because no project was
  // made yet. Create_Project must not bring the missing parent back.
  fs::remove(state_.ProjectsDir);
  EXPECT_EQ(Create_Project(state_, "Alpha"), kTextProjectFolderNotCreated);
  EXPECT_FALSE(fs::exists(state_.ProjectsDir));
}

TEST_F(Projects, TheListHoldsFoldersOnly) {
  for (const char* name : {"Beta", "alpha", "Gamma"}) fs::create_directory(state_.ProjectsDir / name);
  std::ofstream(state_.ProjectsDir / "notes.txt") << "x";
  std::vector<std::string> names = List_Projects(state_.ProjectsDir);
  // List_Projects promises no order here; in byte order the capitals come before "alpha".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Gamma", "alpha"}));
  EXPECT_TRUE(List_Projects(ws_.Root() / "no such folder").empty());
}

TEST_F(Projects, PreselectionIgnoresLetterCaseAndFallsBackToTheFirstEntry) {
  struct Case {
    const char* active;  // empty: no project active
    std::vector<std::string> names;
    int selected;
  };
  // The first entry that matches without regard to case wins: for "Alpha" that is "ALPHA" at 1,
  // although "alpha" follows at 2. Without a match the result is 0, and with no names at all it is
  // -1.
  const Case cases[] = {
      {"Alpha", {"Beta", "ALPHA", "alpha"}, 1},
      {"Alpha", {"Beta", "Gamma"}, 0},
      {"", {"Beta", "Gamma"}, 0},
      {"Alpha", {}, -1},
      {"", {}, -1},
      {"\xC3\xA8t\xC3\xA9", {"x", "\xC3\xA8t\xC3\xA9"}, 1},
      // Every letter's case is folded, not only ASCII: "Città" finds "CITTÀ".
      {"Citt\xC3\xA0", {"x", "CITT\xC3\x80"}, 1},
      {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", {"x", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1"}, 1},
  };
  for (const Case& c : cases) {
    if (kNarrowPathsAreNotUtf8 && !Is_Ascii(c.active)) continue;
    // A fresh copy for each case, so that an active folder set by one does not reach the next.
    ProgramState state = state_;
    // Just the folder is set, not ActiveProjectName, so the match has to come from the folder's
    // last part.
    if (*c.active) state.ActiveProjectDir = state.ProjectsDir / c.active;
    EXPECT_EQ(Preselect_Project(c.names, state), c.selected) << c.active;
  }
}

TEST_F(Projects, OpeningAChoiceMakesItActiveAndAnEmptyChoiceMakesNoneActive) {
  // Fills the paths first, so that the loop below can show they are cleared.
  Open_Project(state_, "Alpha");
  EXPECT_EQ(state_.ActiveProjectDir, state_.ProjectsDir / "Alpha");
  EXPECT_EQ(state_.ParGenFile, state_.ProjectsDir / "Alpha" / "ParGen.xml");

  for (const std::string name : {"", "..", "a/b"}) {
    Open_Project(state_, name);
    // The name is stored even when it is refused as a project; Has_Active_Project, not the name,
    // tells whether one is open.
    EXPECT_EQ(state_.ActiveProjectName, name);
    EXPECT_FALSE(state_.Has_Active_Project()) << name;
    EXPECT_TRUE(state_.ParGenFile.empty()) << name;
    EXPECT_TRUE(state_.DaliAccessFile.empty()) << name;
    EXPECT_TRUE(state_.Dali2AccessFile.empty()) << name;
  }
}

}  // namespace
}  // namespace qm
