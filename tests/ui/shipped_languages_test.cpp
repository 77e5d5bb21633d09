#include <gtest/gtest.h>

#include <cctype>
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

// Whether `word` stands in `text` as a whole (not inside a longer word), outside the
// quoted list items that the lists show in English.
bool Names(const std::string& text, const std::string& word) {
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (quoted || text.compare(at, word.size(), word) != 0) continue;
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const bool starts = at == 0 || !letter(text[at - 1]);
    const bool ends = at + word.size() == text.size() || !letter(text[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}

// The texts added past the original table speak of the pages and columns by the names
// that the translated windows show, as the older texts of the same lists do.
TEST(ShippedLanguages, AddedTextsUseTheTranslatedPageAndColumnNames) {
  const fs::path language_dir = fs::path(QM_BIN_DIR) / "LANGUAGE";
  // The DALI Access window's page names and the column headers of its three tables.
  const int names[] = {2556, 2557, 758,  759,  762,  763,  2501, 2502, 2503, 2504, 2505, 2507, 2508,
                       2509, 2510, 2513, 2514, 2540, 2541, 2542, 2543, 2544, 2558, 2560, 2561};
  for (const char* name : {"Italiano", "Deutsch"}) {
    SCOPED_TRACE(name);
    UiStrings translated;
    ASSERT_TRUE(Read_Lang_File(translated, language_dir / (std::string(name) + ".lng")));
    for (int index = UiStrings::Lang_Str_Count; index < UiStrings::Table_Size; ++index) {
      const std::string& text = translated.Text(index);
      for (const int header : names) {
        const std::string& english = Builtin_Text(header);
        if (english == translated.Text(header)) continue;
        EXPECT_FALSE(Names(text, english)) << index << " names \"" << english << "\" in English: " << text;
      }
    }
  }
}

}  // namespace
}  // namespace qm
