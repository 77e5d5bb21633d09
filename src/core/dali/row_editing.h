#pragma once

#include <string>
#include <vector>

#include "core/dali/dali_tables.h"
#include "core/dali/row_clipboard.h"
#include "core/dali/table_changes.h"
#include "core/i18n/ui_strings.h"

namespace qm::dali {

// Row operations shared by the rule table (the variants with check boxes) and the
// function table (the plain ones). Rows are grid rows from 1; column 0, the row
// number, is never touched. A row outside the table is left alone.
//
// The clipboard is the program's one RowClipboard.

// clipboard.texts := the texts of columns 1 to the last.
void Copy_Row(const Table& table, int row, RowClipboard& clipboard);

// clipboard.texts := "Y"/"N" for a check-box cell and the text of any other, column 1
// to the last; clipboard.check_boxes := which of them were check boxes.
void Copy_Row_With_Check_Boxes(const Table& table, int row, RowClipboard& clipboard);

enum class PasteOutcome {
  Pasted,
  NothingCopied,      // UI text 902: no row was copied from this table
  ColumnMismatch,     // UI text 901: the copied row has another column count
  NeedsConfirmation,  // UI text 900: the row is in use; paste again with Overwrite::Confirmed on Yes
  NoSuchRow,          // the row is outside the table
};

// The UI text to show for an outcome; kNoText for Pasted and NoSuchRow.
int Paste_Message(PasteOutcome outcome);

enum class Overwrite { Ask, Confirmed };

// Pastes clipboard.texts into `row`. `copied` is the table's copied-row flag. Refused,
// with nothing changed, before a copy from the table and on a column-count mismatch;
// over a row in use (a non-check-box cell whose text, trimmed, is not empty) it asks
// unless the overwrite is confirmed.
PasteOutcome Paste_Row(Table& table, int row, bool copied, const RowClipboard& clipboard, Overwrite overwrite);

// As Paste_Row, but a row is in use when a non-check-box cell holds any text (blanks
// count), and a column whose clipboard.check_boxes flag is set is ticked by exactly
// "Y" and unticked by any other text.
PasteOutcome Paste_Row_With_Check_Boxes(Table& table, int row, bool copied, const RowClipboard& clipboard,
                                        Overwrite overwrite);

// Rows below `row` move up one with their texts, check states and read-only marks;
// the last row is emptied and editable (a read-only last row could never be filled
// again). The check-box variant ticks column 1 of the emptied row when `tick_first`
// is set and leaves its other check boxes unticked.
void Delete_Row(Table& table, int row);
void Delete_Row_With_Check_Boxes(Table& table, int row, bool tick_first);

// Rows from `row` down move down one the same way; what stood in the last row is
// lost. Row `row` is emptied and editable; the plain variant puts "Y" in column 1
// when `mark_first` is set, the check-box variant ticks column 1 when `tick_first` is.
void Insert_Row(Table& table, int row, bool mark_first);
void Insert_Row_With_Check_Boxes(Table& table, int row, bool tick_first);

// Insert Row would push the last row out of the table: it is refused (UI text
// kLastRowHoldsData) while that row holds anything (Row_Holds_Text).
inline constexpr int kLastRowHoldsData = 2872;
bool Can_Insert_Row(const Table& table);

// A cell that names a function row by its number: a rule's Function cell ("N - name",
// the number before the first blank) or a function row's Next Function cell (a whole
// number). Every row of both tables counts, ticked or not.
struct FunctionReference {
  DaliPage page;  // Rules or Functions
  int row;
  int column;
};

// The cells that name function row `function`, rules first, each table in row order;
// the row's own Next Function is not among them (it goes with the row).
std::vector<FunctionReference> References_To_Function(const DaliTables& tables, int function);

// The question asked before deleting function row `function` that `references` name:
// UI text 2873 with the row, one line per reference (2875 for a rule, 2876 for a
// function row), then UI text 2874.
std::string Referenced_Delete_Question(int function, const std::vector<FunctionReference>& references,
                                       const UiStrings& strings);

// How function rows move under their numbers.
enum class RowMove { Deleted, Inserted };

// The renumbering that keeps every reference naming the same function when function
// row `row` is deleted or inserted: a reference to a row below it moves with that row;
// a reference to the deleted row, or on an insert to the last row (which leaves the
// table), is cleared. The change is in the tables' coordinates before the move; the
// tables are not touched.
TableChange Function_Renumbering(const DaliTables& tables, int row, RowMove move);

// The function table's Delete Row and Insert Row with their renumbering: the
// renumbering is applied, then the row deleted (Delete_Row) or inserted (Insert_Row,
// nothing marked). Insert does nothing when Can_Insert_Row refuses.
void Delete_Function_Row(DaliTables& tables, int row);
void Insert_Function_Row(DaliTables& tables, int row);

}  // namespace qm::dali
