/*
 * Follows interface texts from a language file into the UiStrings table and back. Read_Lang_Text
 * takes lines as a string, Read_Lang_File adds the reading and decoding of a file, and
 * Lang_File_Text writes a table in a form that reads back the same. The remaining tests cover how
 * a language name becomes a path and how a folder becomes a list of names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/i18n/language_file.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "i18n";

struct LineCase {
  const char* line;
  int index;                  // where the text should (or should not) land
  std::optional<std::string> stored;  // none: the index keeps its built-in text
};

TEST(ReadLangText, EachLineIsReadByItsOwnRules) {
  // The index comes from what stands between STR and the equals sign, less the last character,
  // which is normally a blank: "STR836= text" sets entry 83, and "STR5=text" has no digit left and
  // sets nothing. 4294967308 is 2^32 + 12 and would land on 12 if cut to 32 bits. Blanks around a
  // text are trimmed unless pilcrows enclose it. A lone pilcrow stores an empty text, while a line
  // with nothing after the equals sign stores none.
  const LineCase cases[] = {
      {"STR836 = Device unreachable", 836, "Device unreachable"},
      {"STR836= text", 83, "text"},
      {"STR836= text", 836, std::nullopt},
      {"STR5=text", 5, std::nullopt},
      {"STR5 =text", 5, "text"},
      {"  STR12 =   Information  ", 12, "Information"},
      {"\tSTR12 =\tInformation\t", 12, "Information"},
      {"str12 = x", 12, std::nullopt},
      {"STR-1 = x", 1, std::nullopt},
      {"STR2800 = x", 280, std::nullopt},
      {"STR2799 = last", 2799, "last"},
      {"STR0 = first", 0, "first"},
      {"STRab = x", 12, std::nullopt},
      {"STR12 x", 12, std::nullopt},
      {"STR 12  = spaced index", 12, "spaced index"},
      {"STR+12 = signed", 12, "signed"},
      {"STR4294967308 = wraps", 12, std::nullopt},
      {"STR836 =", 836, std::nullopt},
      {"STR836 = /#/ comment", 836, std::nullopt},
      {"STR836 = Not found /#/ shown when the ping fails", 836, "Not found"},
      {"STR836 = a = b", 836, "a = b"},
      {"STR317 = \xC2\xB6 to \xC2\xB6", 317, " to "},
      {"STR317 = \xC2\xB6", 317, ""},
      {"STR317 = \xC2\xB6\xC2\xB6x", 317, ""},
      {"STR306 = a\xC2\xB6" "b", 306, "a"},
      {"STR306 = \xC2\xB6 / \xC2\xB6 /#/ comment", 306, " / "},
      {"STR2529 = Riga %d!! %s %n", 2529, "Riga %d!! %s %n"},
  };
  for (const LineCase& c : cases) {
    UiStrings strings;
    // Each row needs a fresh table, since a row may write to another index than the one it looks
    // at, and that text would otherwise reach later rows.
    Init_Lang_Table(strings);
    Read_Lang_Text(strings, c.line);
    EXPECT_EQ(strings[c.index], c.stored.value_or(Builtin_Text(c.index))) << c.line;
  }
}

TEST(ReadLangText, LinesEndInCrLfLfOrCrAndTheLaterEntryWins) {
  UiStrings strings;
  // The empty line and the line that is no entry must be skipped without ending the read, or STR20
  // would keep "first".
  Read_Lang_Text(strings, "STR1 = one\r\nSTR2 = two\nSTR3 = three\rSTR20 = first\r\n\r\nnot an entry\nSTR20 = second");
  EXPECT_EQ(strings[1], "one");
  EXPECT_EQ(strings[2], "two");
  EXPECT_EQ(strings[3], "three");
  EXPECT_EQ(strings[20], "second");
}

TEST(ReadLangFile, EveryEncodingGivesTheSameUtf8Texts) {
  for (const char* name : {"utf8_with_bom.lng", "utf8_without_bom.lng", "utf16le_with_bom.lng", "utf16be_with_bom.lng"}) {
    UiStrings strings;
    ASSERT_TRUE(Read_Lang_File(strings, kData / name)) << name;
    EXPECT_EQ(strings[836], "Ger\xC3\xA4t nicht gefunden \xE2\x82\xAC") << name;
    // This text starts with a character beyond 16 bits, which UTF-16 stores as two units, so the
    // UTF-16 files also check that surrogate pairs are joined.
    EXPECT_EQ(strings[12], "\xF0\x9D\x84\x9E Info") << name;
  }
}

TEST(ReadLangFile, BytesThatAreNotUtf8AreWindows1252AndItsPilcrowWorks) {
  UiStrings strings;
  ASSERT_TRUE(Read_Lang_File(strings, kData / "windows1252_without_bom.lng"));
  EXPECT_EQ(strings[836], "Ger\xC3\xA4t nicht gefunden \xE2\x82\xAC");
  EXPECT_EQ(strings[12], "Information ");
}

TEST(ReadLangFile, AFileThatCannotBeReadLeavesTheTableAlone) {
  test::TempWorkspace ws;
  // On some systems a folder opens like a file and only the read fails, so it is a different
  // failure from the missing path.
  std::filesystem::create_directory(ws.Root() / "Folder.lng");
  UiStrings strings;
  Init_Lang_Table(strings);
  EXPECT_FALSE(Read_Lang_File(strings, ws.Root() / "Missing.lng"));
  EXPECT_FALSE(Read_Lang_File(strings, ws.Root() / "Folder.lng"));
  EXPECT_EQ(strings[836], "Device Not Found!");
}

TEST(LanguageFilePath, TheNameIsAppendedAsTextInsideTheFolder) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  // Joining with the path operator would let an absolute name replace the folder; appended as
  // text, "/etc/passwd" stays below /ws/LANGUAGE. An empty folder must not add a leading slash.
  const Case cases[] = {
      {"/ws/LANGUAGE", "Italiano", "/ws/LANGUAGE/Italiano.lng"},
      {"/ws/LANGUAGE/", "English", "/ws/LANGUAGE/English.lng"},
      {"/ws/LANGUAGE", "/etc/passwd", "/ws/LANGUAGE//etc/passwd.lng"},
      {"", "English", "English.lng"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Language_File_Path(c.folder, c.name).generic_string(), std::filesystem::path(c.path).generic_string())
        << c.name;
  }
}

TEST(LangFileText, ReadingTheWrittenFormBackGivesTheSameTable) {
  UiStrings loaded;
  Init_Lang_Table(loaded);
  ASSERT_TRUE(Read_Lang_File(loaded, kData / "pilcrow_blanks_and_comments.lng"));
  loaded.Set(27, "\tTabbed\t");
  loaded.Set(2799, "a = b");
  loaded.Set(UiStrings::Table_Size - 1, " added ");

  const std::string written = Lang_File_Text(loaded);
  UiStrings reread;
  Read_Lang_Text(reread, written);
  // The second table never went through Init_Lang_Table. Entries left out of the written text,
  // such as 28, agree because a new table already reads as blanks.
  for (int index = 0; index < UiStrings::Table_Size; ++index) {
    EXPECT_EQ(reread[index], loaded[index]) << "index " << index;
  }
  // The three written forms: a lone pilcrow for an empty text, a pair around a text with a blank
  // at its edge, and the bare text otherwise.
  EXPECT_NE(written.find("STR318 = \xC2\xB6\n"), std::string::npos);
  EXPECT_NE(written.find("STR9 = \xC2\xB6Nessuna Configurazione Aperta \xC2\xB6\n"), std::string::npos);
  EXPECT_NE(written.find("STR0 = Inizio\n"), std::string::npos);
  EXPECT_EQ(written.find("STR28 ="), std::string::npos);
}

TEST(LanguageNames, RegularLngFilesByNameIgnoringCase) {
  test::TempWorkspace ws;
  const std::filesystem::path dir = ws.Root() / "LANGUAGE";
  std::filesystem::create_directories(dir / "Folder.lng");  // not a file
  for (const char* file : {"Deutsch.lng", "italiano.lng", "English.lng", "Upper.LNG", ".lng", "Notes.txt"}) {
    std::ofstream(dir / file).flush();
  }
  // Upper.LNG is left out because the suffix must be in lower case, and ".lng" because no name
  // stands before it.
  EXPECT_EQ(Language_Names(dir), (std::vector<std::string>{"Deutsch", "English", "italiano"}));
  EXPECT_TRUE(Language_Names(ws.Root() / "missing").empty());
}

}  // namespace
}  // namespace qm
