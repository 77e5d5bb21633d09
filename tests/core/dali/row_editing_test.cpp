/*
 * Checks copying, pasting, inserting and deleting table rows, first with the general operations
 * and then with those for function rows, which also renumber the references that rules and other
 * functions hold. Copying fills a RowClipboard; pasting checks it against the target and answers
 * with an outcome that maps to a message number. The variants for check boxes carry the tick along
 * with the texts. Rows shift while the numbers in column 0 stay, so the tests follow rows by their
 * mnemonics.
 */
#include "core/dali/row_editing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dali/dali_test_support.h"

namespace qm::dali {
namespace {

using test::kValidFunction;
using test::kValidRule;

// Row numbers in column 0 and "r<row>" in the Mnemonic of every row, so that moved
// rows can be told apart.
Table Numbered(std::span<const ColumnDef> columns, int rows, int mnemonic_column) {
  // The mnemonic column is a parameter because it differs between the function and the rule table.
  Table table(columns, rows);
  for (int row = 1; row <= rows; ++row) {
    table.Set_Text(row, 0, std::to_string(row));
    table.Set_Text(row, mnemonic_column, "r" + std::to_string(row));
  }
  return table;
}

TEST(RowEditing, PasteIsRefusedBeforeACopyFromTheSameTable) {
  RowClipboard clipboard;
  Table rules(kRuleColumns, kRuleRowCount);
  Table functions(kFunctionColumns, kFunctionRowCount);
  test::Set_Rule_Row(rules, 1, true, kValidRule);
  // The third argument of the paste calls below says whether a row was copied from that table. It
  // is checked apart from the clipboard, which is shared and may hold another table's row.
  Copy_Row_With_Check_Boxes(rules, 1, clipboard);

  // The clipboard holds a rule, but nothing was copied from the function table.
  EXPECT_EQ(Paste_Row(functions, 1, false, clipboard, Overwrite::Ask), PasteOutcome::NothingCopied);
  EXPECT_EQ(Paste_Message(PasteOutcome::NothingCopied), 902);
  // A rule pasted into the function table has the wrong column count.
  EXPECT_EQ(Paste_Row(functions, 1, true, clipboard, Overwrite::Ask), PasteOutcome::ColumnMismatch);
  EXPECT_EQ(Paste_Message(PasteOutcome::ColumnMismatch), 901);
  // A refused paste must leave the target untouched.
  EXPECT_EQ(functions.Text(1, kFunFunction), "");

  test::Set_Function_Row(functions, 1, kValidFunction);
  // This copy replaces the rule on the clipboard, so pasting into the rules now fails on the
  // column count.
  Copy_Row(functions, 1, clipboard);
  EXPECT_EQ(Paste_Row_With_Check_Boxes(rules, 2, true, clipboard, Overwrite::Ask), PasteOutcome::ColumnMismatch);
  // Rows run from 1 to the row count; 0 and one past the end are refused.
  EXPECT_EQ(Paste_Row(functions, 0, true, clipboard, Overwrite::Ask), PasteOutcome::NoSuchRow);
  EXPECT_EQ(Paste_Row(functions, kFunctionRowCount + 1, true, clipboard, Overwrite::Ask), PasteOutcome::NoSuchRow);
}

TEST(RowEditing, PasteAsksOnlyOverARowInUse) {
  struct Case {
    const char* what;
    const char* text_in_target;  // in the Mnemonic of the target row
    // Applies to the rule table only; the function table has no boxes.
    bool target_ticked;
    PasteOutcome plain;
    PasteOutcome check_boxes;
  };
  // A tick never counts as use. The variants differ on blanks: the plain paste treats them as
  // empty and overwrites, while the one for check boxes takes any text, even two blanks, as
  // something to ask about.
  const Case cases[] = {
      {"empty row", "", false, PasteOutcome::Pasted, PasteOutcome::Pasted},
      {"only a ticked box", "", true, PasteOutcome::Pasted, PasteOutcome::Pasted},
      {"blanks only", "  ", true, PasteOutcome::Pasted, PasteOutcome::NeedsConfirmation},
      {"a text", "x", false, PasteOutcome::NeedsConfirmation, PasteOutcome::NeedsConfirmation},
  };
  for (const Case& c : cases) {
    RowClipboard clipboard;
    Table functions(kFunctionColumns, kFunctionRowCount);
    test::Set_Function_Row(functions, 1, kValidFunction);
    functions.Set_Text(2, kFunMnemonic, c.text_in_target);
    Copy_Row(functions, 1, clipboard);
    EXPECT_EQ(Paste_Row(functions, 2, true, clipboard, Overwrite::Ask), c.plain) << c.what;

    Table rules(kRuleColumns, kRuleRowCount);
    test::Set_Rule_Row(rules, 1, true, kValidRule);
    rules.Set_Text(2, kRuleMnemonic, c.text_in_target);
    rules.At(2, kRuleEnable).checked = c.target_ticked;
    Copy_Row_With_Check_Boxes(rules, 1, clipboard);
    EXPECT_EQ(Paste_Row_With_Check_Boxes(rules, 2, true, clipboard, Overwrite::Ask), c.check_boxes) << c.what;
    // A refused paste changes nothing; a confirmed one writes.
    const bool asked = c.check_boxes == PasteOutcome::NeedsConfirmation;
    EXPECT_EQ(rules.Text(2, kRuleDevSen), asked ? "" : "Sensor") << c.what;
    // Confirmed skips the question, so the paste goes through in every case, including those where
    // the row was already pasted above.
    EXPECT_EQ(Paste_Row_With_Check_Boxes(rules, 2, true, clipboard, Overwrite::Confirmed), PasteOutcome::Pasted);
    EXPECT_EQ(rules.Text(2, kRuleMnemonic), "m") << c.what;
  }
  EXPECT_EQ(Paste_Message(PasteOutcome::NeedsConfirmation), 900);
  // A successful paste has no message to show.
  EXPECT_EQ(Paste_Message(PasteOutcome::Pasted), kNoText);
}

TEST(RowEditing, CopiedTickTravelsAsYOrN) {
  for (const bool ticked : {false, true}) {
    RowClipboard clipboard;
    Table rules(kRuleColumns, kRuleRowCount);
    test::Set_Rule_Row(rules, 3, ticked, kValidRule);
    // The box has its own state apart from the cell's text. The copy must take the tick and ignore
    // this text.
    rules.Set_Text(3, kRuleEnable, "stale text under the box");
    // The target starts with the opposite tick, so the paste has to change it in both rounds.
    rules.At(7, kRuleEnable).checked = !ticked;
    Copy_Row_With_Check_Boxes(rules, 3, clipboard);

    // Column 0 is not copied, so texts[i] belongs to column i + 1 and Enable comes first.
    ASSERT_EQ(clipboard.texts.size(), 12u);
    EXPECT_EQ(clipboard.texts[0], ticked ? "Y" : "N");
    EXPECT_EQ(clipboard.texts[1], "Sensor");
    EXPECT_EQ(clipboard.check_boxes,
              std::vector<bool>({true, false, false, false, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(Paste_Row_With_Check_Boxes(rules, 7, true, clipboard, Overwrite::Ask), PasteOutcome::Pasted);
    EXPECT_EQ(rules.At(7, kRuleEnable).checked, ticked);
    // The "Y" or "N" is turned back into a tick and not left as text in the cell.
    EXPECT_EQ(rules.Text(7, kRuleEnable), "");
    EXPECT_EQ(rules.Text(7, kRuleTimeSend), "0");
    EXPECT_EQ(rules.Text(7, kRuleNumber), "");
  }
}

TEST(RowEditing, InsertAtRowOneOfAFullTableLosesTheLastRow) {
  Table functions = Numbered(kFunctionColumns, kFunctionRowCount, kFunMnemonic);
  // The last argument fills the first column after the row number: false leaves it blank, true
  // writes "Y" in a plain table or ticks the box in one with check boxes.
  Insert_Row(functions, 1, false);
  EXPECT_EQ(functions.Text(1, kFunMnemonic), "");
  EXPECT_EQ(functions.Text(1, kFunFunction), "");
  EXPECT_EQ(functions.Text(2, kFunMnemonic), "r1");
  // Every row moves down by one, so "r250" falls off the end and "r249" takes its place.
  EXPECT_EQ(functions.Text(kFunctionRowCount, kFunMnemonic), "r249");
  EXPECT_EQ(functions.Text(1, 0), "1");  // row numbers stay
  EXPECT_EQ(functions.Text(kFunctionRowCount, 0), "250");

  Insert_Row(functions, 3, true);
  EXPECT_EQ(functions.Text(3, kFunFunction), "Y");

  Table rules = Numbered(kRuleColumns, kRuleRowCount, kRuleMnemonic);
  // Row 1 is unticked and has a locked cell, so that both states can be followed to row 2 while
  // the new row comes out ticked and editable.
  rules.At(1, kRuleEnable).checked = false;
  rules.At(1, kRuleType).read_only = true;
  Insert_Row_With_Check_Boxes(rules, 1, true);
  EXPECT_TRUE(rules.At(1, kRuleEnable).checked);
  EXPECT_FALSE(rules.At(1, kRuleType).read_only);
  EXPECT_FALSE(rules.At(2, kRuleEnable).checked);
  EXPECT_TRUE(rules.At(2, kRuleType).read_only);
  EXPECT_EQ(rules.Text(kRuleRowCount, kRuleMnemonic), "r255");
}

TEST(RowEditing, DeleteRowOneOfThreeMovesTheOthersUp) {
  Table functions(kFunctionColumns, kFunctionRowCount);
  for (int row = 1; row <= 3; ++row) {
    test::Set_Function_Row(functions, row, kValidFunction);
    functions.Set_Text(row, kFunMnemonic, "f" + std::to_string(row));
  }
  // This reference leaves with its row; row 1 then shows the "0" that row 2 had.
  functions.Set_Text(1, kFunNextFunction, "3");
  Delete_Row(functions, 1);
  EXPECT_EQ(functions.Text(1, kFunMnemonic), "f2");
  EXPECT_EQ(functions.Text(2, kFunMnemonic), "f3");
  EXPECT_EQ(functions.Text(3, kFunFunction), "");
  EXPECT_EQ(functions.Text(1, kFunNextFunction), "0");  // references are not renumbered
}

TEST(RowEditing, DeleteKeepsTheFreedLastRowEditable) {
  for (const bool tick_first : {false, true}) {
    Table rules = Numbered(kRuleColumns, kRuleRowCount, kRuleMnemonic);
    rules.At(2, kRuleEnable).checked = true;
    rules.At(2, kRuleCommand).read_only = true;
    // The last row is locked too. Moving rows up copies it to row 255, and the freed row must not
    // keep the lock, or nothing could be typed there.
    rules.At(kRuleRowCount, kRuleCommand).read_only = true;
    Delete_Row_With_Check_Boxes(rules, 1, tick_first);

    EXPECT_EQ(rules.Text(1, kRuleMnemonic), "r2");
    EXPECT_TRUE(rules.At(1, kRuleEnable).checked);
    EXPECT_TRUE(rules.At(1, kRuleCommand).read_only);
    EXPECT_EQ(rules.Text(kRuleRowCount - 1, kRuleMnemonic), "r256");
    // Column 0 is left out because the row number stays, as the last check shows.
    for (int column = 1; column < kRuleColumnCount; ++column) {
      EXPECT_FALSE(rules.At(kRuleRowCount, column).read_only) << column;
      EXPECT_EQ(rules.Text(kRuleRowCount, column), "") << column;
    }
    // The freed row's box follows the argument, not the box of the row that moved away.
    EXPECT_EQ(rules.At(kRuleRowCount, kRuleEnable).checked, tick_first);
    EXPECT_EQ(rules.Text(kRuleRowCount, 0), "256");
  }
}

TEST(RowEditing, RowsOutsideTheTableAreLeftAlone) {
  RowClipboard clipboard;
  clipboard.texts = {"kept"};
  Table functions = Numbered(kFunctionColumns, kFunctionRowCount, kFunMnemonic);
  for (const int row : {0, -1, kFunctionRowCount + 1}) {
    Delete_Row(functions, row);
    Insert_Row(functions, row, true);
    // Copying from a row that does not exist must not empty the clipboard either.
    Copy_Row(functions, row, clipboard);
  }
  EXPECT_EQ(clipboard.texts, std::vector<std::string>{"kept"});
  EXPECT_EQ(functions.Text(1, kFunMnemonic), "r1");
  EXPECT_EQ(functions.Text(kFunctionRowCount, kFunMnemonic), "r250");
}

}  // namespace
}  // namespace qm::dali

namespace qm::dali {
namespace {

// Function rows 1 to `count`, row k with Mnemonic "f<k>" and the given Next Functions.
std::unique_ptr<DaliTables> Chained_Functions(const std::vector<const char*>& next) {
  auto tables = std::make_unique<DaliTables>();
  for (size_t i = 0; i < next.size(); ++i) {
    test::FunctionRow row = test::kValidFunction;
    // The row array holds only views, so this string has to live until Set_Function_Row has copied
    // it into the table.
    const std::string mnemonic = "f" + std::to_string(i + 1);
    // The array starts at column 1, so a column's index is one less than its number.
    row[kFunNextFunction - 1] = next[i];
    row[kFunMnemonic - 1] = mnemonic;
    test::Set_Function_Row(tables->functions, static_cast<int>(i) + 1, row);
  }
  return tables;
}

void Set_Rule_Function(DaliTables& tables, int rule, const char* function, bool ticked = true) {
  test::RuleRow row = test::kValidRule;
  // The rule array starts at kRuleDevSen, because the Enable box is passed separately.
  row[kRuleFunction - kRuleDevSen] = function;
  test::Set_Rule_Row(tables.rules, rule, ticked, row);
}

// Takes the texts of rows 1 to `rows`, so index 0 of the result is row 1.
std::vector<std::string> Column(const Table& table, int column, int rows) {
  std::vector<std::string> texts;
  for (int row = 1; row <= rows; ++row) texts.push_back(table.Text(row, column));
  return texts;
}

TEST(RowEditing, InsertRefusedWhileTheLastRowHoldsAnything) {
  Table rules(kRuleColumns, kRuleRowCount);
  for (int row = 1; row <= kRuleRowCount; ++row) rules.At(row, kRuleEnable).checked = true;
  EXPECT_TRUE(Can_Insert_Row(rules));  // a ticked box alone is nothing to lose
  // Blanks alone are nothing to lose either.
  rules.Set_Text(kRuleRowCount, kRuleMnemonic, " ");
  EXPECT_TRUE(Can_Insert_Row(rules));
  rules.Set_Text(kRuleRowCount, kRuleMnemonic, "last");
  EXPECT_FALSE(Can_Insert_Row(rules));

  auto tables = Chained_Functions({"0"});
  // A single text in the last row is enough to refuse the insert, even though its Function is
  // blank.
  tables->functions.Set_Text(kFunctionRowCount, kFunValue, "7");
  // Insert_Function_Row makes this check itself and leaves the tables unchanged when the last row
  // is in use.
  Insert_Function_Row(*tables, 1);
  EXPECT_EQ(tables->functions.Text(1, kFunMnemonic), "f1");  // nothing moved
  EXPECT_EQ(tables->functions.Text(kFunctionRowCount, kFunValue), "7");
}

TEST(RowEditing, DeletingAFunctionRowRenumbersWhatNamesTheRowsBelow) {
  // 1 -> 3, 2 -> 4 -> 2, 3 -> 3; rules name 5, 3, 2 (unticked) and "0 - None".
  auto tables = Chained_Functions({"3", "4", "3", "2", "0"});
  Set_Rule_Function(*tables, 1, "5 - f5");
  Set_Rule_Function(*tables, 2, " 3 - old name");
  Set_Rule_Function(*tables, 3, "2 - f2", false);
  Set_Rule_Function(*tables, 4, "0 - None");

  // A rule refers to a function by the number at the start of its text, after any blanks. " 3 -
  // old name" therefore counts for function 3 although the mnemonic does not match.
  const std::vector<FunctionReference> references = References_To_Function(*tables, 3);
  ASSERT_EQ(references.size(), 2U);  // rule 2 and function 1; row 3's own Next Function goes with it
  // The question lists the rules before the functions, in the order of the references.
  EXPECT_EQ(Referenced_Delete_Question(3, references, test::Dali_Strings()),
            "Function 3 is referred to by:\nSet Access row 2\nFunctions row 1\n"
            "Delete the function and clear these references?");

  Delete_Function_Row(*tables, 3);
  EXPECT_EQ(Column(tables->functions, kFunMnemonic, 5), (std::vector<std::string>{"f1", "f2", "f4", "f5", ""}));
  // References to the deleted row 3 are cleared and higher ones drop by one: function 1 goes from
  // "3" to blank, function 2 from "4" to "3". The "2" of the old row 4 lies below the deleted
  // number and stays.
  EXPECT_EQ(Column(tables->functions, kFunNextFunction, 5), (std::vector<std::string>{"", "3", "2", "0", ""}));
  // Only the number changes: "5 - f5" becomes "4 - f5" with its text kept. An unticked rule is
  // treated like the others, and "0 - None" names no row.
  EXPECT_EQ(Column(tables->rules, kRuleFunction, 4),
            (std::vector<std::string>{"4 - f5", "", "2 - f2", "0 - None"}));
}

TEST(RowEditing, InsertingAFunctionRowRenumbersAndReturnsWhatChanged) {
  auto tables = Chained_Functions({"2", "1"});
  Set_Rule_Function(*tables, 1, "2 - f2");
  tables->functions.Set_Text(3, kFunNextFunction, "250");  // names the row that leaves the table

  // The renumbering is worked out from the tables as they stand before the row moves, and it is
  // returned as a list of cells without touching them.
  const TableChange change = Function_Renumbering(*tables, 2, RowMove::Inserted);
  EXPECT_EQ(tables->rules.Text(1, kRuleFunction), "2 - f2");  // only computed
  // Rules come first, then functions. Function 2's "1" is not in the list, since row 1 lies above
  // the insert and keeps its number.
  ASSERT_EQ(change.cells.size(), 3U);
  EXPECT_EQ(change.cells[0].after.text, "3 - f2");
  EXPECT_EQ(change.cells[1].after.text, "3");   // function 1's Next Function
  // 250 would become 251, which is past the end of the table, so the reference is cleared.
  EXPECT_EQ(change.cells[2].after.text, "");    // the 250 of row 3

  Insert_Function_Row(*tables, 2);
  EXPECT_EQ(Column(tables->functions, kFunMnemonic, 3), (std::vector<std::string>{"f1", "", "f2"}));
  // The cells have been renumbered and have also moved: the "1" of the old row 2 is now in row 3,
  // and the cleared cell of the old row 3 is in row 4.
  EXPECT_EQ(Column(tables->functions, kFunNextFunction, 4), (std::vector<std::string>{"3", "", "1", ""}));
  EXPECT_EQ(tables->rules.Text(1, kRuleFunction), "3 - f2");
}

}  // namespace
}  // namespace qm::dali
