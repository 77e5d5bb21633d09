#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/i18n/language_file.h"
#include "core/i18n/ui_strings.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

int Count_Placeholders(const std::string& text) {
  int count = 0;
  for (auto at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + 2)) ++count;
  return count;
}

bool Blank_At_An_End(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// The build copies the shipped languages into the workspace's LANGUAGE folder; each
// translation must give every text of the live windows, keep the "%d" placeholders
// that callers fill, and keep the blanks at the ends that joined texts rely on.
TEST(ShippedLanguages, TranslateEveryLiveTextKeepingPlaceholdersAndEndBlanks) {
  const fs::path language_dir = fs::path(QM_BIN_DIR) / "LANGUAGE";
  for (const char* name : {"Italiano", "Deutsch"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::is_regular_file(language_dir / (std::string(name) + ".bmp")));
    UiStrings translated;  // every entry " " until the file sets it
    ASSERT_TRUE(Read_Lang_File(translated, language_dir / (std::string(name) + ".lng")));
    for (int index = 0; index < UiStrings::Table_Size; ++index) {
      const std::string& english = Builtin_Text(index);
      const std::string& text = translated.Text(index);
      SCOPED_TRACE(index);
      if (english == " ") {
        EXPECT_EQ(text, " ") << "sets an index without a text of its own";
        continue;
      }
      EXPECT_NE(text, " ") << "misses: " << english;
      EXPECT_EQ(Count_Placeholders(text), Count_Placeholders(english)) << text;
      if (Blank_At_An_End(english)) {
        EXPECT_EQ(text.front() == ' ', english.front() == ' ') << '"' << text << '"';
        EXPECT_EQ(text.back() == ' ', english.back() == ' ') << '"' << text << '"';
      }
    }
  }
  EXPECT_TRUE(fs::is_regular_file(language_dir / "DefaultFlag.bmp"));
}

}  // namespace
}  // namespace qm
