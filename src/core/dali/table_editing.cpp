/*
 * Edits blocks of table cells and decides which rows a filter shows. Pasting, filling down and
 * clearing write through Take_Cell_Text, so each value passes the column's own rules; paste and
 * fill collect the refused cells and carry on with the rest. Rows come as lists of row numbers,
 * which need not be adjacent, so an operation can work on just the rows that a filter leaves
 * visible. Row_Passes joins the quick filter with the text search, and Unreached_Functions
 * produces a sorted row list of the kind that the ListedRows filter needs.
 */
#include "core/dali/table_editing.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/vocabulary/dali_vocabulary.h"
#include "core/dali/cell_input.h"
#include "core/dali/table_consistency.h"

namespace qm::dali {
namespace {

// The project check's warning of a function row that no ticked rule reaches.
constexpr int kFunctionUnreachedText = 2853;

// Recognises the table by the address of its column definitions, so a table built on a copy of
// kFunctionColumns would not match.
bool Is_Function_Table(const Table& table) { return table.Columns().data() == kFunctionColumns.data(); }

// The columns of whole numbers, where a series counts up.
constexpr std::array kRuleSeriesColumns{kRuleChNumber, kRuleInstance, kRuleCommand, kRuleTimeSend, kRuleTimeOut,
                                        kRulePosition};
constexpr std::array kFunctionSeriesColumns{kFunBrightness, kFunNextFunction};

bool Is_Series_Column(const Table& table, int column) {
  // Tested before the table's kind, so a column of function choices counts as a series column in
  // whichever table it stands.
  if (table.Columns()[static_cast<size_t>(column)].list == CellList::FunctionChoices) return true;
  if (Is_Function_Table(table)) {
    return std::find(kFunctionSeriesColumns.begin(), kFunctionSeriesColumns.end(), column) !=
           kFunctionSeriesColumns.end();
  }
  return table.Columns().data() == kRuleColumns.data() &&
         std::find(kRuleSeriesColumns.begin(), kRuleSeriesColumns.end(), column) != kRuleSeriesColumns.end();
}

// The number a series starts from: a function choice's number, or the whole number of the cell.
std::optional<std::int64_t> Series_Start(const Table& table, int column, std::string_view source) {
  // Without a number to start from, the empty result makes Fill_Down copy the source text instead.
  if (table.Columns()[static_cast<size_t>(column)].list == CellList::FunctionChoices) {
    return Function_Rule_Number(source);
  }
  return text::Whole_Number(text::Trim(source));
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx. For é, C3 A9, the mask
// gives C0 for the first byte and 80 for the second, so only the second is a continuation.
bool Is_Continuation_Byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool Is_Searched(const Table& table, int column) {
  const CellEditor editor = table.Columns()[static_cast<size_t>(column)].editor;
  return editor != CellEditor::RowNumber && editor != CellEditor::CheckBox;
}

bool Passes_Quick_Filter(const Table& table, int row, const RowFilter& filter) {
  switch (filter.quick) {
    // This case and the next read rule columns, so they are meant for the rule table alone.
    case QuickFilter::RulesOfChannel:
      return text::Whole_Number(text::Trim(table.Text(row, kRuleChNumber))) == filter.number;
    case QuickFilter::RulesCallingFunction:
      return Function_Rule_Number(table.Text(row, kRuleFunction)) == filter.number;
    case QuickFilter::ListedRows:
      // The binary search needs `listed` in increasing order; an unsorted list would lose rows.
      return std::binary_search(filter.listed.begin(), filter.listed.end(), row);
    case QuickFilter::Everything:
      break;
  }
  return true;
}

}  // namespace

text::TextBlock Block_Of(const Table& table, std::span<const int> rows, int first_column, int last_column) {
  text::TextBlock block;
  for (int row : rows) {
    std::vector<std::string>& texts = block.emplace_back();
    for (int column = first_column; column <= last_column; ++column) texts.push_back(Cell_Text_Out(table, row, column));
  }
  return block;
}

// Checks that the whole block fits before the first write, so a block that does not fit leaves the
// table untouched. Rows beyond the block's height are ignored.
BlockPaste Paste_Block(Table& table, std::span<const int> rows, int column, const text::TextBlock& block,
                       std::span<const std::string> function_choices) {
  BlockPaste result;
  size_t width = 0;
  for (const auto& texts : block) width = std::max(width, texts.size());
  // Lines may differ in length, and the widest decides: a width of 2 pasted at column 3 ends at
  // column 4.
  const int last_column = column + static_cast<int>(width) - 1;
  // The size comparison guards the iterator arithmetic after it, which would otherwise run past
  // the end of `rows`.
  const bool rows_fit = block.size() <= rows.size() &&
                        std::all_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(block.size()),
                                    [&](int row) { return table.Has_Row(row); });
  if (!rows_fit || column < 0 || last_column >= table.Column_Count()) {
    result.fits = false;
    return result;
  }
  for (size_t r = 0; r < block.size(); ++r) {
    for (size_t c = 0; c < block[r].size(); ++c) {
      const CellAt at{rows[r], column + static_cast<int>(c)};
      if (!Take_Cell_Text(table, at.row, at.column, block[r][c], function_choices)) {
        result.refused.push_back({at.row, at.column, text::First_Unheld_Character(block[r][c])});
      }
    }
  }
  return result;
}

bool Fills_Series(const Table& table, int column) {
  return column >= 0 && column < table.Column_Count() && Is_Series_Column(table, column);
}

// The first row is the source and is not written. A series counts by place in `rows`, not by row
// number: from 4 in row 2, rows 5 and 9 get 5 and 6.
std::vector<CellAt> Fill_Down(Table& table, int column, std::span<const int> rows, bool series,
                              std::span<const std::string> function_choices) {
  std::vector<CellAt> refused;
  if (rows.empty() || !table.Has_Row(rows.front()) || column < 0 || column >= table.Column_Count()) return refused;
  const std::string source = Cell_Text_Out(table, rows.front(), column);
  const std::optional<std::int64_t> start =
      series && Fills_Series(table, column) ? Series_Start(table, column, source) : std::nullopt;
  for (size_t step = 1; step < rows.size(); ++step) {
    const int row = rows[step];
    // The skipped row still uses up its step, so the series has a gap there.
    if (!table.Has_Row(row)) continue;
    const std::string text = start ? text::Whole_Text(*start + static_cast<std::int64_t>(step)) : source;
    if (!Take_Cell_Text(table, row, column, text, function_choices)) {
      refused.push_back({row, column, text::First_Unheld_Character(text)});
    }
  }
  return refused;
}

void Clear_Cells(Table& table, std::span<const int> rows, int first_column, int last_column) {
  for (int row : rows) {
    if (!table.Has_Row(row)) continue;
    // The range is cut to the table's columns: -1 to 99 in a table of 8 columns clears 0 to 7.
    for (int column = std::max(first_column, 0); column <= std::min(last_column, table.Column_Count() - 1); ++column) {
      const CellEditor editor = table.Columns()[static_cast<size_t>(column)].editor;
      const bool box = editor == CellEditor::CheckBox || editor == CellEditor::TextCheckBox;
      // A box is cleared by writing kNo, as its empty state is a value and not blank text.
      const std::string_view empty = box ? std::string_view(kNo) : std::string_view();
      Take_Cell_Text(table, row, column, empty, {});
    }
  }
}

std::vector<int> Unreached_Functions(const DaliTables& tables, const UiStrings& strings) {
  CheckProblems problems;
  Check_Consistency(tables, strings, problems);
  std::vector<int> rows;
  for (const CheckFailure& problem : problems) {
    // Warnings are told apart by their UI text number, so this constant must stay equal to the one
    // in table_consistency.cpp; otherwise no row is found.
    if (problem.text_index == kFunctionUnreachedText) rows.push_back(problem.row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool Contains_Ignoring_Case(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  // Adding on the left avoids an unsigned subtraction that would wrap round when `part` is longer
  // than `text`.
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    // A match may start only at the first byte of a character.
    if (Is_Continuation_Byte(text[at])) continue;
    if (text::Equal_Ignoring_Case(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

bool Row_Passes(const Table& table, int row, const RowFilter& filter) {
  if (!Passes_Quick_Filter(table, row, filter)) return false;
  if (filter.text.empty()) return true;
  for (int column = 0; column < table.Column_Count(); ++column) {
    // One cell must hold the whole search text; words spread over two columns do not match.
    if (Is_Searched(table, column) && Contains_Ignoring_Case(table.Text(row, column), filter.text)) return true;
  }
  return false;
}

}  // namespace qm::dali
