#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"
#include "core/dali/table_csv.h"
#include "core/i18n/ui_strings.h"

namespace qm::dali {

// Spreadsheet-style editing of the window's tables: a block of cells pasted at a
// cell, fill down, and the row filters above each table. Every cell that changes
// goes through the column's editor rules (Take_Cell_Text).

// A cell refused by an edit, and the first character of the refused text that the
// project files cannot hold (none when the column refused the text for what it says).
struct CellAt {
  int row;
  int column;
  std::optional<char32_t> unheld = std::nullopt;
  friend bool operator==(const CellAt&, const CellAt&) = default;
};

// The texts of `rows` from `first_column` to `last_column` (check boxes as "Y"/"N").
text::TextBlock Block_Of(const Table& table, std::span<const int> rows, int first_column, int last_column);

struct BlockPaste {
  bool fits = true;             // false: the block needs more rows or columns than there are; nothing changed
  std::vector<CellAt> refused;  // cells the column could not take, left as they were
};

// Pastes `block` from column `column`, line i of the block into row `rows[i]`: the
// rows are the ones shown from the current row down, so a block passes over the rows
// a filter hides, as a spreadsheet does. A block with more lines than `rows` or wider
// than the columns from `column` is refused whole.
BlockPaste Paste_Block(Table& table, std::span<const int> rows, int column, const text::TextBlock& block,
                       std::span<const std::string> function_choices);

// Whether fill series counts up in `column`: the columns of whole numbers (Ch. Number,
// Instance, Command, Time Send, TimeOut, Position, Brightness, Next Function) and the
// rule table's Function list, which counts through its choices.
bool Fills_Series(const Table& table, int column);

// The cell at (`rows[0]`, `column`) into the other rows of `rows` (the rows shown in
// the selection). With `series` in a column that fills series and a first cell whose
// number is n, the following rows get n + 1, n + 2, ...; otherwise the first cell is
// copied. Returns the cells refused.
std::vector<CellAt> Fill_Down(Table& table, int column, std::span<const int> rows, bool series,
                              std::span<const std::string> function_choices);

// Empties the cells of `rows` from `first_column` to `last_column` that can be edited:
// a text or list cell becomes empty, a check box unticked; row numbers and read-only
// cells stay as they are.
void Clear_Cells(Table& table, std::span<const int> rows, int first_column, int last_column);

// Quick filters: rules of a channel, rules calling a function, or the rows of a list
// (the function rows nothing reaches); Everything passes every row.
enum class QuickFilter { Everything, RulesOfChannel, RulesCallingFunction, ListedRows };

struct RowFilter {
  std::string text;  // rows with a cell containing it, letter case ignored; empty passes all
  QuickFilter quick = QuickFilter::Everything;
  int number = 0;            // the channel or function of the quick filter
  std::vector<int> listed;   // the rows of ListedRows, in increasing order
};

// The function rows in use that no ticked rule reaches, directly or through Next
// Functions: the rows of the project check's warning about them.
std::vector<int> Unreached_Functions(const DaliTables& tables, const UiStrings& strings);

// Whether `row` of `table` passes the filter. Row numbers and check boxes are not
// searched; the device names are.
bool Row_Passes(const Table& table, int row, const RowFilter& filter);

// Whether `text` holds `part`, letter case ignored as the reading of a cell ignores it.
bool Contains_Ignoring_Case(std::string_view text, std::string_view part);

}  // namespace qm::dali
