/*
 * Checks the settings file in both directions: Read_Setting and Read_Setting_Buffer turn XML into
 * ProgramState, and Save_Setting writes it back. Reads start from a state filled with stale
 * values, so a field the reader forgets to reset fails the comparison with Persisted. Saves are
 * compared byte for byte for a first run and by reading back for other values. Each test that
 * touches the disk uses its own temporary workspace.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/app/settings.h"
#include "support/file_bytes.h"
#include "support/system_error_text.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "app";

// The members' initial values are the defaults the reader must apply, so {} in a table below means
// that everything falls back. The order matters, because the tables fill it by position: project,
// address, language, then internet, update, jump and auto size.
struct Persisted {
  std::string project;
  std::string ip = kDefaultIpAddress;
  std::string language = "English";
  bool internet = false;
  bool update = false;
  bool jump = false;
  bool auto_size = false;
};

// A state whose persisted values all differ from the defaults, so that a default
// that is not applied shows.
ProgramState Stale_State() {
  ProgramState state;
  state.ActiveProjectName = "stale";
  state.LastIpAddress = "stale";
  state.LanguageName = "stale";
  // WineProgram is not among the values made stale, and Expect_Persisted does not compare it.
  state.EnableInternet = state.EnableUpdate = state.EnableJumpFieldTables = state.DoubleClickAutoSize = true;
  return state;
}

void Expect_Persisted(const ProgramState& state, const Persisted& expected, const std::string& what) {
  EXPECT_EQ(state.ActiveProjectName, expected.project) << what;
  EXPECT_EQ(state.LastIpAddress, expected.ip) << what;
  EXPECT_EQ(state.LanguageName, expected.language) << what;
  EXPECT_EQ(state.EnableInternet, expected.internet) << what;
  EXPECT_EQ(state.EnableUpdate, expected.update) << what;
  EXPECT_EQ(state.EnableJumpFieldTables, expected.jump) << what;
  EXPECT_EQ(state.DoubleClickAutoSize, expected.auto_size) << what;
}

// All four flags on, the opposite of their defaults, so that a flag that is not read shows.
constexpr const char* kFlags =
    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
    "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
    "</lastinternet>";

TEST(ReadSetting, EachValueIsLookedUpOnItsOwn) {
  struct Case {
    const char* what;
    std::string document;
    Persisted expected;
  };
  const std::string full_values =
      "<lastproj><projectname>Alpha</projectname></lastproj><lastipadd><ipaddress>127.0.0.5</ipaddress></lastipadd>"
      "<lastlang><language>Italiano</language></lastlang>" + std::string(kFlags);
  const Persisted all_set{"Alpha", "127.0.0.5", "Italiano", true, true, true, true};
  // A document that is not well-formed, or has anything before its root, gives the defaults
  // throughout. Otherwise each value stands alone: a missing element, or one that holds further
  // elements, takes its default, while an empty one gives an empty text. A flag is on only for the
  // exact text "1", so "true", "01" and " 1" are all off. Where a group appears twice, an empty
  // first one hides the second, and "Second" is never read.
  const Case cases[] = {
      {"every value", "<Conf_Settings>" + full_values + "</Conf_Settings>", all_set},
      {"root of another name", "<Anything>" + full_values + "</Anything>", all_set},
      {"comment before the root", "<!-- saved --><Conf_Settings>" + full_values + "</Conf_Settings>", {}},
      {"declaration before the root", "<?xml version=\"1.0\"?><Conf_Settings>" + full_values + "</Conf_Settings>", {}},
      {"not well-formed", "<Conf_Settings><lastproj><projectname>Alpha</projectname></lastproj>", {}},
      {"empty document", "", {}},
      {"lastinternet missing",
       "<C><lastproj><projectname>Alpha</projectname></lastproj><lastipadd><ipaddress>127.0.0.5</ipaddress>"
       "</lastipadd><lastlang><language>Italiano</language></lastlang></C>",
       {"Alpha", "127.0.0.5", "Italiano", false, false, false, false}},
      {"booleans other than exactly 1",
       "<C><lastinternet><enable_internet>true</enable_internet><enable_update>01</enable_update>"
       "<enable_jump_field_tables> 1</enable_jump_field_tables><Double_Click_Auto_Size/></lastinternet></C>",
       {}},
      {"update on, internet off",
       "<C><lastinternet><enable_internet>0</enable_internet><enable_update>1</enable_update></lastinternet></C>",
       {"", kDefaultIpAddress, "English", false, true, false, false}},
      {"empty elements give empty texts",
       "<C><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress/></lastipadd>"
       "<lastlang><language></language></lastlang></C>",
       {"", "", "", false, false, false, false}},
      {"texts are not trimmed",
       "<C><lastproj><projectname>  Alpha </projectname></lastproj><lastlang><language> </language></lastlang></C>",
       {"  Alpha ", kDefaultIpAddress, " ", false, false, false, false}},
      {"element names are case-sensitive",
       "<C><LastProj><projectname>Alpha</projectname></LastProj><lastipadd><IPaddress>127.0.0.5</IPaddress>"
       "</lastipadd></C>",
       {}},
      {"a value holding elements takes its default",
       "<C><lastipadd><ipaddress><b>127.0.0.5</b></ipaddress></lastipadd><lastlang><language>Deutsch</language>"
       "</lastlang></C>",
       {"", kDefaultIpAddress, "Deutsch", false, false, false, false}},
      {"only the first group of a name is looked at",
       "<C><lastproj/><lastproj><projectname>Second</projectname></lastproj></C>", {}},
      {"escaped characters",
       "<C><lastproj><projectname>A&amp;B &lt;C&gt;</projectname></lastproj></C>", {"A&B <C>", kDefaultIpAddress, "English", false, false, false, false}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that no value read by the previous one can pass for this one's.
    ProgramState state = Stale_State();
    Read_Setting_Buffer(state, c.document);
    Expect_Persisted(state, c.expected, c.what);
  }
}

TEST(ReadSetting, FilesOfAnyEncodingAndLayoutOrNoneAtAll) {
  struct Case {
    const char* fixture;
    Persisted expected;
  };
  // The first name is of no fixture and stands for a first start without a settings file. The
  // UTF-16 file must come back as UTF-8, with the blanks around the project name kept.
  const Case cases[] = {
      {"no_such_file.xml", {}},
      {"declaration_before_root.xml", {}},
      {"utf16le_other_root_indented.xml",
       {" Sala Riunioni \xC3\xA8 ", "127.0.0.7", "Italiano", true, true, false, true}},
  };
  for (const Case& c : cases) {
    test::TempWorkspace ws;
    ProgramState state = Stale_State();
    // Must come before Setting_File, which takes the file's place from the state.
    ws.Apply_To(state);
    // A fixture that does not exist is not copied, so Read_Setting then finds no file.
    if (std::filesystem::exists(kData / c.fixture)) std::filesystem::copy_file(kData / c.fixture, Setting_File(state));
    Read_Setting(state);
    Expect_Persisted(state, c.expected, c.fixture);
  }
}

TEST(SaveSetting, TheDefaultsGiveTheFirstRunFileExactly) {
  test::TempWorkspace ws;
  ProgramState state;
  ws.Apply_To(state);
  ASSERT_TRUE(Save_Setting(state).ok());
  // The whole file is compared: no XML declaration, no line breaks, and an empty text as a
  // self-closed element. A declaration would do harm, since the reader answers one before the root
  // with the defaults.
  EXPECT_EQ(test::Read_File(ws.Root() / "Quillmere.xml"),
            "<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
            "</lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
            "<enable_internet>0</enable_internet><enable_update>0</enable_update>"
            "<enable_jump_field_tables>0</enable_jump_field_tables><Double_Click_Auto_Size>0</Double_Click_Auto_Size>"
            "</lastinternet></Conf_Settings>");
}

// Every name the file system allows must come back as it was written.
TEST(SaveSetting, WhatIsWrittenReadsBackTheSame) {
  // The values hold what XML could spoil: markup characters, both quotes, the ends of CDATA and
  // comments, and blanks at the edges or alone. The empty address must come back empty and not as
  // the default. "Fran\xC3\xA7" is split from "ais" because a hex escape takes every hex digit
  // that follows, and "a" is one.
  const Persisted cases[] = {
      {" Alpha ", "127.0.0.1", "Italiano", true, false, true, false},
      {"A&B <C> \"q\" 'a'", "", "", false, true, false, true},
      {"Progetto \xC3\xA8 \xE6\x97\xA5\xE6\x9C\xAC", "  ", "Fran\xC3\xA7" "ais", true, true, true, true},
      {"]]> --> <!--", "x", "y", false, false, false, false},
  };
  for (const Persisted& c : cases) {
    test::TempWorkspace ws;
    ProgramState written;
    ws.Apply_To(written);
    written.ActiveProjectName = c.project;
    written.LastIpAddress = c.ip;
    written.LanguageName = c.language;
    written.EnableInternet = c.internet;
    written.EnableUpdate = c.update;
    written.EnableJumpFieldTables = c.jump;
    written.DoubleClickAutoSize = c.auto_size;
    ASSERT_TRUE(Save_Setting(written).ok()) << c.project;

    // Starts from stale values, so a match can come only from the file.
    ProgramState reread = Stale_State();
    ws.Apply_To(reread);
    Read_Setting(reread);
    Expect_Persisted(reread, c, c.project);
    // Writing the reread state again must give the same bytes, so repeated loading and saving does
    // not alter the file.
    EXPECT_EQ(Setting_Document_Text(reread), test::Read_File(Setting_File(reread))) << c.project;
  }
}

// The Wine of a Windows updater is written only once it is set; the first-run file above stays
// without it.
TEST(SaveSetting, TheWineProgramIsKeptOnlyWhenSet) {
  test::TempWorkspace ws;
  ProgramState written;
  ws.Apply_To(written);
  written.WineProgram = "/opt/wine-9/bin/wine";
  ASSERT_TRUE(Save_Setting(written).ok());
  // Looks for this one group and not the whole file, whose exact form the first-run test covers.
  EXPECT_NE(test::Read_File(Setting_File(written))
                .find("<windows_updater><wine_program>/opt/wine-9/bin/wine</wine_program></windows_updater>"),
            std::string::npos);
  ProgramState reread = Stale_State();
  ws.Apply_To(reread);
  Read_Setting(reread);
  EXPECT_EQ(reread.WineProgram, "/opt/wine-9/bin/wine");
}

TEST(SaveSetting, AFailureCarriesTheSystemsReason) {
  test::TempWorkspace ws;
  ProgramState state;
  // The folder is never created, and Save_Setting is expected to fail instead of making it.
  state.ExeDir = ws.Root() / "missing folder";
  const Status status = Save_Setting(state);
  ASSERT_FALSE(status.ok());
  // A search and not an equality, so the message may say more around the system's own text.
  EXPECT_NE(status.message().find(test::System_Error_Text(ENOENT, test::kWindowsPathNotFound)), std::string::npos)
      << status.message();
}

}  // namespace
}  // namespace qm
