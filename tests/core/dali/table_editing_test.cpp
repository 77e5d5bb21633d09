/*
 * Runs the block edits of the tables (paste, copy, fill down, clear) and the row filters against
 * full tables, comparing with a copy taken beforehand where cells must stay as they were. Every
 * edit is given the list of rows shown, so a filtered table is edited by passing a list with gaps.
 * A block that does not fit changes nothing, whereas a refused cell is skipped and reported while
 * the others are written. The last test links the two parts: it finds the functions that no ticked
 * rule reaches and filters the table down to them.
 */
#include "core/dali/table_editing.h"

#include <gtest/gtest.h>

#include "core/dali/dali_test_support.h"
#include "core/dali/table_changes.h"

namespace qm::dali {
namespace {

// The rows from `first` to `last`, as an unfiltered table shows them.
std::vector<int> Rows(int first, int last) {
  std::vector<int> rows;
  for (int row = first; row <= last; ++row) rows.push_back(row);
  return rows;
}

class TableEditingTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so edits in one test do not show in another.
  TableEditingTest() : tables_(test::Full_Tables(test::Dali_Strings())) {}
  DaliTables tables_;
};

TEST_F(TableEditingTest, ABlockIsPastedThroughTheEditorsAndRefusedCellsAreLeft) {
  const DaliTables before = tables_;
  const text::TextBlock block = text::Read_Delimited("n\tsensor\tlight sensor\t7\r\nmaybe\tDevice\tPush Button\r\n", '\t').rows;
  const BlockPaste pasted = Paste_Block(tables_.rules, Rows(10, 11), kRuleEnable, block, tables_.SelFunct);
  ASSERT_TRUE(pasted.fits);
  // "maybe" is no tick value, and Push Button is refused beside the Device pasted in the same
  // line. Dev/Sen between them is still written, so one refusal ends neither the row nor the
  // block.
  EXPECT_EQ(pasted.refused, (std::vector<CellAt>{{11, kRuleEnable}, {11, kRuleType}}));
  EXPECT_FALSE(tables_.rules.At(10, kRuleEnable).checked);
  EXPECT_EQ(tables_.rules.Text(10, kRuleType), "Light Sensor");
  EXPECT_EQ(tables_.rules.Text(10, kRuleChNumber), "7");
  EXPECT_EQ(tables_.rules.Text(11, kRuleDevSen), "Device");
  EXPECT_EQ(tables_.rules.Text(11, kRuleType), before.rules.Text(11, kRuleType));
}

// A text the project files cannot hold never reaches a cell, and the refusal names the
// character; a cell an old file left holding one is not copied on by a fill.
TEST_F(TableEditingTest, TextsTheProjectFilesCannotHoldAreRefusedNamingTheCharacter) {
  const DaliTables before = tables_;
  const BlockPaste pasted =
      Paste_Block(tables_.rules, Rows(5, 6), kRuleMnemonic, {{"bell\x07"}, {"tab\tok"}}, tables_.SelFunct);
  // A refusal carries the character when the character is the cause; above, where the text did not
  // suit the column, the cell is given without one.
  EXPECT_EQ(pasted.refused, (std::vector<CellAt>{{5, kRuleMnemonic, U'\x07'}}));
  EXPECT_EQ(tables_.rules.Text(5, kRuleMnemonic), before.rules.Text(5, kRuleMnemonic));
  EXPECT_EQ(tables_.rules.Text(6, kRuleMnemonic), "tab\tok");
  // Set_Text writes without the editors' checks, which is how the test gets a cell holding U+FFFF
  // (bytes EF BF BF).
  tables_.functions.Set_Text(7, kFunMnemonic, "old\xEF\xBF\xBF");
  // The refusal names row 8, the cell that would have been written, and not row 7, where the text
  // comes from.
  EXPECT_EQ(Fill_Down(tables_.functions, kFunMnemonic, Rows(7, 8), false, tables_.SelFunct),
            (std::vector<CellAt>{{8, kFunMnemonic, U'\uFFFF'}}));
  EXPECT_EQ(tables_.functions.Text(8, kFunMnemonic), before.functions.Text(8, kFunMnemonic));
}

TEST_F(TableEditingTest, ABlockPastTheLastRowOrColumnChangesNothing) {
  const DaliTables before = tables_;
  const text::TextBlock two_by_two{{"a", "b"}, {"c", "d"}};
  const auto paste = [&](std::vector<int> rows, int column) {
    // Only the fit is returned. It depends on the size of the block, so a cell refused for its
    // text does not count here.
    return Paste_Block(tables_.functions, rows, column, two_by_two, tables_.SelFunct).fits;
  };
  // The block is two by two: here the columns fit but one row is missing, and in the next case the
  // rows fit but Mnemonic is the last column.
  EXPECT_FALSE(paste(Rows(kFunctionRowCount, kFunctionRowCount), kFunMnemonic - 1));
  EXPECT_FALSE(paste(Rows(1, kFunctionRowCount), kFunMnemonic));
  EXPECT_FALSE(paste(Rows(7, 7), kFunMnemonic - 1));  // a filter shows one row from the current one
  EXPECT_TRUE(Differences(before, tables_).Empty());
  // The last two rows and the last two columns hold the block exactly, which pins the limit from
  // the other side.
  EXPECT_TRUE(paste(Rows(kFunctionRowCount - 1, kFunctionRowCount), kFunMnemonic - 1));
}

// Rows a filter hides are passed over by every edit: the lines of a block go into the
// rows shown, a fill and a clear skip the hidden ones.
TEST_F(TableEditingTest, EditsGoIntoTheRowsShownOnly) {
  const DaliTables before = tables_;
  const std::vector<int> shown{1, 4, 9};
  ASSERT_TRUE(Paste_Block(tables_.rules, shown, kRuleMnemonic, {{"a"}, {"b"}, {"c"}}, tables_.SelFunct).fits);
  // The series counts the rows shown, not the distance between them: rows 1, 4 and 9 get 10, 11
  // and 12.
  tables_.rules.Set_Text(1, kRulePosition, "10");
  EXPECT_TRUE(Fill_Down(tables_.rules, kRulePosition, shown, true, tables_.SelFunct).empty());
  // The range starts at the row number column, which a clear leaves alone, so row 4 keeps its "4".
  // It ends at Time Out, before Position and Mnemonic, so the values just filled and pasted there
  // remain.
  Clear_Cells(tables_.rules, Rows(4, 4), kRuleNumber, kRuleTimeOut);

  TableChange change = Differences(before, tables_);
  std::vector<int> rows = Changed_Rows(change, DaliPage::Rules);
  // Rows 2, 3 and 5 to 8 lie between the edited rows and must not appear as changed.
  EXPECT_EQ(rows, shown);
  EXPECT_EQ(tables_.rules.Text(4, kRuleMnemonic), "b");
  EXPECT_EQ(tables_.rules.Text(9, kRulePosition), "12");
  EXPECT_EQ(tables_.rules.Text(4, kRulePosition), "11");
  EXPECT_EQ(tables_.rules.Text(4, kRuleNumber), "4");
  EXPECT_FALSE(tables_.rules.At(4, kRuleEnable).checked);
  EXPECT_EQ(tables_.rules.Text(4, kRuleDevSen), "");
  EXPECT_EQ(tables_.rules.Text(4, kRuleChNumber), "");
}

TEST_F(TableEditingTest, CopiedBlockGoesOutAsTabSeparatedTextAndComesBack) {
  const text::TextBlock block = Block_Of(tables_.functions, Rows(1, 6), kFunFunction, kFunMnemonic);
  const std::string text = text::Delimited_Text(block, '\t');
  // The Mnemonic holds quotes, so it is quoted and its quotes are doubled; reading the text back
  // must undo that to give the same block.
  EXPECT_EQ(text.substr(0, text.find('\r')), "Multiplication\tWhen Equal to Value\tButton Pressed\tDALI Channel 1\t1\t2\t\"fn 1 say \"\"hi\"\"\"");
  EXPECT_EQ(text::Read_Delimited(text, '\t').rows, block);
}

TEST_F(TableEditingTest, FillDownCopiesOrCountsUp) {
  // Only the leading number counts for the series. The old label is dropped, and rows 2 and 3 get
  // the list's own items for 4 and 5.
  tables_.rules.Set_Text(1, kRuleFunction, "3 - old");
  EXPECT_TRUE(Fill_Down(tables_.rules, kRuleFunction, Rows(1, 3), true, tables_.SelFunct).empty());
  EXPECT_EQ(tables_.rules.Text(2, kRuleFunction), tables_.SelFunct[4]);
  EXPECT_EQ(tables_.rules.Text(3, kRuleFunction), tables_.SelFunct[5]);

  tables_.functions.Set_Text(248, kFunNextFunction, "249");
  EXPECT_TRUE(Fill_Down(tables_.functions, kFunNextFunction, Rows(248, 250), true, tables_.SelFunct).empty());
  EXPECT_EQ(tables_.functions.Text(250, kFunNextFunction), "251");

  // Every column of whole numbers counts up; a list keeps its items.
  struct Series {
    Table* table;
    int column;
    const char* first;
    const char* third;
  };
  // A column that counts has its first value plus 2 in the third row, such as 5, 6, 7. Num Bytes,
  // Mnemonic and Channel repeat the first value even though a series is asked for and the text
  // holds a number.
  for (const Series& series : {Series{&tables_.rules, kRuleChNumber, "5", "7"},
                               Series{&tables_.rules, kRuleInstance, "0", "2"},
                               Series{&tables_.rules, kRuleCommand, "30", "32"},
                               Series{&tables_.rules, kRuleTimeSend, "100", "102"},
                               Series{&tables_.rules, kRuleTimeOut, "1", "3"},
                               Series{&tables_.rules, kRulePosition, "10", "12"},
                               Series{&tables_.rules, kRuleNumBytes, "2", "2"},
                               Series{&tables_.rules, kRuleMnemonic, "7", "7"},
                               Series{&tables_.functions, kFunBrightness, "100", "102"},
                               Series{&tables_.functions, kFunChannel, "DALI Channel 1", "DALI Channel 1"}}) {
    series.table->Set_Text(20, series.column, series.first);
    EXPECT_TRUE(Fill_Down(*series.table, series.column, Rows(20, 22), true, tables_.SelFunct).empty());
    EXPECT_EQ(series.table->Text(22, series.column), series.third) << series.column;
  }

  // Without a series the first cell is copied.
  EXPECT_TRUE(Fill_Down(tables_.rules, kRuleChNumber, Rows(1, 3), false, tables_.SelFunct).empty());
  EXPECT_EQ(tables_.rules.Text(3, kRuleChNumber), tables_.rules.Text(1, kRuleChNumber));
  tables_.rules.Set_Text(249, kRuleFunction, "249");
  // Row 250 takes function 250. The next two values, 251 and 252, are not in the function list,
  // and both are reported because the fill goes on after a refusal.
  EXPECT_EQ(Fill_Down(tables_.rules, kRuleFunction, Rows(249, 252), true, tables_.SelFunct),
            (std::vector<CellAt>{{251, kRuleFunction}, {252, kRuleFunction}}));
  EXPECT_FALSE(Fills_Series(tables_.rules, kRuleMnemonic));
}

TEST_F(TableEditingTest, FiltersMatchLettersInAnyCaseAndTheQuickFilters) {
  // The literals are split after \x9F because the e and E that follow would be read as further hex
  // digits.
  EXPECT_TRUE(Contains_Ignoring_Case("Gro\xC3\x9F" "e STRA\xC3\x9F" "E", "stra\xC3\x9F"));
  EXPECT_FALSE(Contains_Ignoring_Case("abc", "abcd"));
  // Device names count from 0, so row 12 holds device 11.
  EXPECT_TRUE(Row_Passes(tables_.devices, 12, {"device 11", QuickFilter::Everything, 0, {}}));
  EXPECT_TRUE(Row_Passes(tables_.rules, 12, {"RULE 12", QuickFilter::Everything, 0, {}}));
  // The row number column is not searched.
  Table empty = tables_.rules;
  // After the reset the row number is the only place where row 40 could hold "40", so a match
  // would mean that column was searched.
  Reset_Rows(DaliPage::Rules, empty);
  EXPECT_FALSE(Row_Passes(empty, 40, {"40", QuickFilter::Everything, 0, {}}));
  int of_channel = 0;
  int calling = 0;
  for (int row = 1; row <= kRuleRowCount; ++row) {
    // The empty text lets every row through, so the count depends on the quick filter alone; each
    // passing row adds 1.
    of_channel += Row_Passes(tables_.rules, row, {"", QuickFilter::RulesOfChannel, 5, {}});
    calling += Row_Passes(tables_.rules, row, {"", QuickFilter::RulesCallingFunction, 3, {}});
  }
  EXPECT_EQ(of_channel, 4);  // rows 5, 69, 133, 197
  EXPECT_EQ(calling, 2);     // rows 3 and 254 (254 % 251)
}

}  // namespace
}  // namespace qm::dali

namespace qm::dali {
namespace {

TEST(UnreachedFunctions, AreTheFunctionRowsNoTickedRuleReaches) {
  DaliTables tables;
  // Resetting first leaves rows 5 onwards empty, and empty function rows are not listed as
  // unreached.
  for (DaliPage page : {DaliPage::Devices, DaliPage::Rules, DaliPage::Functions}) Reset_Rows(page, Table_Of(tables, page));
  for (int row = 1; row <= 4; ++row) test::Set_Function_Row(tables.functions, row, test::kValidFunction);
  tables.functions.Set_Text(1, kFunNextFunction, "2");
  test::Set_Rule_Row(tables.rules, 1, true, test::kValidRule);
  tables.rules.Set_Text(1, kRuleFunction, "1 - m");
  test::Set_Rule_Row(tables.rules, 2, false, test::kValidRule);
  tables.rules.Set_Text(2, kRuleFunction, "3 - m");
  const std::vector<int> unreached = Unreached_Functions(tables, test::Dali_Strings());
  // Rule 1 reaches function 1 and, through its Next Function, 2. Rule 2 names function 3 but is
  // not ticked, and nothing names 4.
  EXPECT_EQ(unreached, (std::vector<int>{3, 4}));
  // This quick filter passes exactly the rows in its list, so the result above goes in unchanged;
  // the number before the list is not used for it.
  const RowFilter filter{"", QuickFilter::ListedRows, 0, unreached};
  EXPECT_TRUE(Row_Passes(tables.functions, 4, filter));
  EXPECT_FALSE(Row_Passes(tables.functions, 2, filter));
}

}  // namespace
}  // namespace qm::dali
