/*
 * Runs Load_Language on a temporary language folder and checks the name and texts it leaves in
 * ProgramState. Each test puts .lng files in place first, then sets LanguageName, then loads,
 * since the name picks the file. Together they fix the rule that file texts lie over the built-in
 * ones and that English is the fallback.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/app/startup.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "i18n";

void Write_File(const std::filesystem::path& path, const std::string& bytes) {
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // Load_Language reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

class LoadLanguage : public ::testing::Test {
 protected:
  LoadLanguage() {
    // Has to come first, as it gives state_ the LanguageDir created next.
    ws_.Apply_To(state_);
    std::filesystem::create_directories(state_.LanguageDir);
  }
  void Install(const char* fixture, const std::string& as) {
    std::filesystem::copy_file(kData / fixture, state_.LanguageDir / (as + ".lng"));
  }

  test::TempWorkspace ws_;
  ProgramState state_;
};

TEST_F(LoadLanguage, TheChosenFileOverlaysTheBuiltInTexts) {
  Install("pilcrow_blanks_and_comments.lng", "Italiano");
  state_.LanguageName = "Italiano";
  Load_Language(state_);
  EXPECT_EQ(state_.LanguageName, "Italiano");
  EXPECT_EQ(state_.Strings[0], "Inizio");
  EXPECT_EQ(state_.Strings[9], "Nessuna Configurazione Aperta ");
  EXPECT_EQ(state_.Strings[317], " a ");
  EXPECT_EQ(state_.Strings[318], "");
  // Text 1 keeps its built-in wording, while text 318 above is expected to be empty.
  EXPECT_EQ(state_.Strings[1], "Step 1");
}

TEST_F(LoadLanguage, AMissingLanguageFallsBackToEnglishAndItsFile) {
  Install("English_sets_17.lng", "English");
  state_.LanguageName = "Klingon";
  Load_Language(state_);
  EXPECT_EQ(state_.LanguageName, "English");
  EXPECT_EQ(state_.Strings[17], "Update the Device");
  EXPECT_EQ(state_.Strings[16], "Open Configuration");
}

TEST_F(LoadLanguage, ALanguageFileThatCannotBeReadCountsAsMissing) {
  // A folder with the file's name exists but cannot be read as a file, which gives a read failure
  // without changing permissions.
  std::filesystem::create_directory(state_.LanguageDir / "Broken.lng");
  Install("English_sets_17.lng", "English");
  state_.LanguageName = "Broken";
  Load_Language(state_);
  EXPECT_EQ(state_.LanguageName, "English");
  EXPECT_EQ(state_.Strings[17], "Update the Device");
}

TEST_F(LoadLanguage, NoLanguageFileAtAllKeepsTheBuiltInTexts) {
  std::filesystem::remove_all(state_.LanguageDir);
  state_.LanguageName = "Italiano";
  Load_Language(state_);
  // The name goes back to English even though no English file exists either.
  EXPECT_EQ(state_.LanguageName, "English");
  EXPECT_EQ(state_.Strings[836], "Device Not Found!");
}

TEST_F(LoadLanguage, SwitchingLanguageLeavesNothingOfThePreviousOne) {
  Write_File(state_.LanguageDir / "Deutsch.lng", "STR836 = Nicht gefunden\n");
  Write_File(state_.LanguageDir / "Italiano.lng", "STR0 = Inizio\n");
  state_.LanguageName = "Deutsch";
  Load_Language(state_);
  ASSERT_EQ(state_.Strings[836], "Nicht gefunden");
  state_.LanguageName = "Italiano";
  Load_Language(state_);
  // Italiano.lng sets text 0 alone, so text 836 is right only if each load starts again from the
  // built-in texts.
  EXPECT_EQ(state_.Strings[836], "Device Not Found!");
  EXPECT_EQ(state_.Strings[0], "Inizio");
}

}  // namespace
}  // namespace qm
