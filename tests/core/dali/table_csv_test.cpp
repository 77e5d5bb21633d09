/*
 * Writes tables as CSV text, reads such text back, and checks that nothing is lost on the way and
 * that bad input is reported at its exact place. An import does not touch the fixture's tables: it
 * returns a table of its own, which the round trips put into a copy and compare with the original.
 * The inputs vary in separator, encoding, quoting and header language, none of which the caller
 * tells the reader. A malformed file stops the import, while refused cells are collected one by
 * one; either way the result is not readable.
 */
#include "core/dali/table_csv.h"

#include <gtest/gtest.h>

#include "core/dali/dali_test_support.h"
#include "core/dali/table_changes.h"

namespace qm::dali {
namespace {

constexpr DaliPage kPages[] = {DaliPage::Devices, DaliPage::Rules, DaliPage::Functions};

class TableCsvTest : public ::testing::Test {
 protected:
  TableCsvTest() : strings_(test::Dali_Strings()), tables_(test::Full_Tables(strings_)) {
    languages_.push_back(strings_);
  }

  // The current tables go in with the bytes, along with every language whose headers should be
  // recognised. The separator is not passed, so the reader has to find it.
  CsvImport Import(std::string_view bytes, DaliPage page) { return Read_Table_Csv(bytes, page, tables_, languages_); }

  std::vector<std::string> Messages(const CsvImport& imported) {
    std::vector<std::string> messages;
    for (const CsvProblem& problem : imported.problems) messages.push_back(Csv_Problem_Message(problem, strings_));
    return messages;
  }

  // Members are initialised in the order they are declared, and tables_ is built from strings_, so
  // strings_ has to stay first.
  UiStrings strings_;
  DaliTables tables_;
  std::vector<UiStrings> languages_;
};

TEST_F(TableCsvTest, ExportImportExportGivesTheSameBytesAndTheSameTables) {
  for (DaliPage page : kPages) {
    const std::string csv = Table_Csv(tables_, page, strings_);
    const CsvImport imported = Import(csv, page);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // the empty list of a good import.
    ASSERT_TRUE(imported.Readable()) << Messages(imported).front();
    DaliTables again = tables_;
    Table_Of(again, page) = imported.table;
    EXPECT_TRUE(Differences(tables_, again).Empty());
    EXPECT_EQ(Table_Csv(again, page, strings_), csv);
    // The fixture's tables have every row in use, so the export leaves none out.
    EXPECT_EQ(imported.rows_read, Table_Of(tables_, page).Row_Count());
  }
}

// The separator of Italian and German spreadsheets: the import finds it by itself.
TEST_F(TableCsvTest, SemicolonExportReadsBackAsTheSameTables) {
  EXPECT_EQ(Csv_Separator_For("Italiano"), ';');
  EXPECT_EQ(Csv_Separator_For("Deutsch"), ';');
  EXPECT_EQ(Csv_Separator_For("English"), ',');
  for (DaliPage page : kPages) {
    const std::string csv = Table_Csv(tables_, page, strings_, ';');
    const CsvImport imported = Import(csv, page);
    ASSERT_TRUE(imported.Readable()) << Messages(imported).front();
    DaliTables again = tables_;
    Table_Of(again, page) = imported.table;
    EXPECT_TRUE(Differences(tables_, again).Empty());
    // Exporting again with the default comma shows that the semicolon left no trace in the cells.
    EXPECT_EQ(Table_Csv(again, page, strings_), Table_Csv(tables_, page, strings_));
  }
}

TEST_F(TableCsvTest, ExportIsUtf8WithBomQuotedWhereNeededAndStopsAfterTheLastRowInUse) {
  // Row 2 stays empty between two used rows and is written as six commas, so that row 3 keeps its
  // place on import. Nothing is written after row 3.
  DaliTables tables;
  Reset_Rows(DaliPage::Functions, tables.functions);
  test::Set_Function_Row(tables.functions, 1, {"Dim Up", "No Condition", "5", "DALI Channel 0", "1", "0", "a,\"b\""});
  tables.functions.Set_Text(3, kFunMnemonic, "two\nlines");
  // The byte order mark is a literal of its own because \xBF would otherwise take the F of
  // Function as another hex digit.
  EXPECT_EQ(Table_Csv(tables, DaliPage::Functions, strings_),
            "\xEF\xBB\xBF" "Function,Condition,Event / Value,Channel,Brightness,Next Function,Mnemonic\r\n"
            "Dim Up,No Condition,5,DALI Channel 0,1,0,\"a,\"\"b\"\"\"\r\n"
            ",,,,,,\r\n"
            ",,,,,,\"two\nlines\"\r\n");
}

// As a spreadsheet saves it: ";", Windows-1252, CR LF, quoted fields holding the
// separator, a quote and a line break, a trailing empty line, no header.
TEST_F(TableCsvTest, ImportsWhatASpreadsheetSaves) {
  // The bytes FC and DF are ü and ß in Windows-1252 and do not form valid UTF-8 here. The cell
  // must come out in UTF-8, with the doubled quotes halved and its inner CR LF kept.
  const std::string csv =
      "Y;device;LED LAMP;1;0;3;0;0;2;0;1;\"Gr\xFC\xDF;\"\"x\"\"\r\nzwei\"\r\n"
      "n;Sensor;Push Button;2;0;0;0;0;;5;2;plain\r\n"
      "\r\n";
  const CsvImport imported = Import(csv, DaliPage::Rules);
  ASSERT_TRUE(imported.Readable()) << Messages(imported).front();
  // The line break inside the quoted field starts no new row, and the trailing empty line is not
  // counted.
  EXPECT_EQ(imported.rows_read, 2);
  const Table& rules = imported.table;
  EXPECT_TRUE(rules.At(1, kRuleEnable).checked);
  // List texts match in any case and are stored in the list's own spelling.
  EXPECT_EQ(rules.Text(1, kRuleDevSen), "Device");
  EXPECT_EQ(rules.Text(1, kRuleType), "Led Lamp");
  // The bare number 2 is replaced by the full item of the function list, while an empty field, as
  // in row 2, stays empty.
  EXPECT_EQ(rules.Text(1, kRuleFunction), tables_.SelFunct[2]);
  EXPECT_EQ(rules.Text(1, kRuleMnemonic), "Gr\xC3\xBC\xC3\x9F;\"x\"\r\nzwei");
  EXPECT_FALSE(rules.At(2, kRuleEnable).checked);
  EXPECT_EQ(rules.Text(2, kRuleFunction), "");
  // The rows the file does not reach are as on opening.
  EXPECT_TRUE(rules.At(3, kRuleEnable).checked);
  EXPECT_EQ(rules.Text(3, kRuleDevSen), "");
}

TEST_F(TableCsvTest, RecognisesTheHeadersOfAnyLanguageGiven) {
  UiStrings italian = strings_;
  // Only this one header is translated, so the header line below mixes Italian with English and
  // must still be recognised.
  italian.Set(759, "Abilita");
  languages_.push_back(italian);
  const CsvImport imported = Import("dali id device,Abilita,Min-Max Value,Recall Level\nignored,y,n,none\n",
                                    DaliPage::Devices);
  ASSERT_TRUE(imported.Readable()) << Messages(imported).front();
  EXPECT_EQ(imported.rows_read, 1);
  // The device name is fixed: the file's text in that column is neither taken over nor reported as
  // a problem.
  EXPECT_EQ(imported.table.Text(1, kDevName), "DALI ID Device 0");
  EXPECT_EQ(imported.table.Text(1, kDevEnable), "Y");
  EXPECT_EQ(imported.table.Text(1, kDevRecall), "None");
  EXPECT_EQ(imported.table.Text(2, kDevEnable), "N");
}

struct MalformedCase {
  // Plain pointers: the generated strings below must outlive the array of cases that points into
  // them.
  const char* csv;
  DaliPage page;
  std::vector<std::string> messages;
  bool stopped = true;  // a malformed file rather than cells refused
};

TEST_F(TableCsvTest, MalformedFilesAreRefusedWithLineAndColumn) {
  std::string too_many_rows = "Dim Up\n";
  for (int row = 0; row < kFunctionRowCount; ++row) too_many_rows += "Toggle\n";
  const std::string too_many_then_malformed = too_many_rows + "x\"y,\"\"z\n";
  const MalformedCase cases[] = {
      {"Dim Up,x\nToggle,\"No\nCondition\n", DaliPage::Functions,
       {"Line 2, column 2: a quoted field is not closed"}},
      {"\"Dim Up\"x,No Condition\n", DaliPage::Functions, {"Line 1, column 1: text after the closing quote"}},
      {"N,Device\nY,Device,,,,,,,,,,,extra\n", DaliPage::Rules, {"Line 2: more fields than the table's 12 columns"}},
      {too_many_rows.c_str(), DaliPage::Functions, {"Line 251: the table has only 250 rows"}},
      // A malformed record further on is the one problem, whatever the rows before it say.
      {"N,Device\nY,Device,,,,,,,,,,,extra\n\"open\n", DaliPage::Rules,
       {"Line 3, column 1: a quoted field is not closed"}},
      {too_many_then_malformed.c_str(), DaliPage::Functions, {"Line 252, column 2: text after the closing quote"}},
      // Not even a header: an empty file never empties a table.
      {"", DaliPage::Rules, {"The file is empty: it holds neither a header nor a row"}},
      {"\xEF\xBB\xBF\r\n\r\n", DaliPage::Functions, {"The file is empty: it holds neither a header nor a row"}},
      {"Dim Up,maybe\n\n\"two\nlines\",x,Short Press,DALI Channel 64\n", DaliPage::Functions,
       {"Line 1, column 2: the column cannot take this text", "Line 3, column 1: the column cannot take this text",
        "Line 4, column 2: the column cannot take this text", "Line 4, column 4: the column cannot take this text"},
       false},
      // A character the project files cannot hold names the file's line and column and the
      // table's row and column; a tab, DEL and U+FFFD are held.
      {"Dim Up,,,,,,\"Lights\nHall\t\x7F\xEF\xBF\xBD\"\nToggle,,,,,,\"x\xEF\xBF\xBE\"\nToggle,,,,,,bell\x07\n",
       DaliPage::Functions,
       {"Line 3, column 7 (table row 2, Mnemonic): the text holds U+FFFE, a character that the project files cannot hold",
        "Line 4, column 7 (table row 3, Mnemonic): the text holds U+0007, a character that the project files cannot hold"},
       false},
  };
  for (const MalformedCase& c : cases) {
    const CsvImport imported = Import(c.csv, c.page);
    EXPECT_FALSE(imported.Readable());
    EXPECT_EQ(imported.stopped, c.stopped) << c.csv;
    EXPECT_EQ(Messages(imported), c.messages) << c.csv;
  }
}

TEST_F(TableCsvTest, EmptyExtraFieldsAtTheEndAreNoColumns) {
  // Devices have four columns, so the last two fields are surplus. They are ignored because they
  // are empty; a surplus field with text is refused.
  const CsvImport imported = Import("N,Y,Y,None,,\n", DaliPage::Devices);
  EXPECT_TRUE(imported.Readable());
  EXPECT_EQ(imported.table.Text(1, kDevMinMax), "Y");
}

// A spreadsheet that closes every line with separators closes the header line too: it is
// still the header (the rows' empty extra fields are no columns either), and the rows after
// it read as they were written.
TEST_F(TableCsvTest, AHeaderClosedBySeparatorsIsTheHeader) {
  for (DaliPage page : kPages) {
    for (char separator : {',', ';'}) {
      std::string csv = Table_Csv(tables_, page, strings_, separator);
      // The first CR LF ends the header line, so the two extra separators go there and the rows
      // stay as exported.
      csv.insert(csv.find("\r\n"), 2, separator);
      const CsvImport imported = Import(csv, page);
      ASSERT_TRUE(imported.Readable()) << separator << " " << Messages(imported).front();
      EXPECT_EQ(imported.rows_read, Table_Of(tables_, page).Row_Count()) << separator;
      DaliTables again = tables_;
      Table_Of(again, page) = imported.table;
      EXPECT_TRUE(Differences(tables_, again).Empty()) << separator;
    }
  }
}

}  // namespace
}  // namespace qm::dali
