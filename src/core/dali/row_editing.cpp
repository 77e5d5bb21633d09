/*
 * Copies, pastes, deletes and inserts grid rows, and keeps the cells that name function rows by
 * number in step when those rows move. The two kinds of table share one set of helpers: Paste
 * takes the kind as a Variant, and deletes and inserts are shifts of whole cells that end with an
 * emptied row. For the function table, Function_Renumbering collects the new cell contents as a
 * TableChange, which has to be applied before the rows shift because it addresses cells by their
 * old rows.
 */
#include "core/dali/row_editing.h"

#include <algorithm>
#include <optional>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/dali/dali_checks.h"

namespace qm::dali {
namespace {

constexpr int kFirstColumn = 1;

enum class Variant { Plain, CheckBoxes };

// Moves whole cells, so every field of a Cell travels with its text. The source row is left with
// moved-from cells and has to be overwritten or cleared afterwards, as both shifts do.
void Move_Row(Table& table, int from, int to) {
  for (int column = kFirstColumn; column < table.Column_Count(); ++column) {
    table.At(to, column) = std::move(table.At(from, column));
  }
}

// Every cell of the row cleared, unticked and editable.
void Clear_Row(Table& table, int row) {
  for (int column = kFirstColumn; column < table.Column_Count(); ++column) table.At(row, column) = Cell{};
}

// Runs from the top down so that each row is read before it is overwritten. With 5 rows and row 3
// deleted, 4 goes to 3, 5 goes to 4, and row 5 is cleared.
void Shift_Up_From(Table& table, int row) {
  for (int r = row; r < table.Row_Count(); ++r) Move_Row(table, r + 1, r);
  Clear_Row(table, table.Row_Count());
}

// Runs from the bottom up, since going down would overwrite rows not yet moved. With 5 rows and an
// insert at 3, 4 goes to 5, 3 goes to 4, and row 3 is cleared.
void Shift_Down_From(Table& table, int row) {
  for (int r = table.Row_Count() - 1; r >= row; --r) Move_Row(table, r, r + 1);
  Clear_Row(table, row);
}

bool Row_In_Use(const Table& table, int row, Variant variant) {
  if (variant == Variant::Plain) return Row_Holds_Text(table, row);
  for (int column = kFirstColumn; column < table.Column_Count(); ++column) {
    if (!table.Is_Check_Box(column) && !table.Text(row, column).empty()) return true;
  }
  return false;
}

bool Copied_From_Check_Box(const RowClipboard& clipboard, size_t index) {
  // An index past the end of the flags counts as no check box, so the flags may be fewer than the
  // texts.
  return index < clipboard.check_boxes.size() && clipboard.check_boxes[index];
}

// All refusals come before the first write, so a row is either pasted in full or left untouched.
// The column count is compared before the overwrite question, so nobody is asked to confirm a
// paste that cannot fit.
PasteOutcome Paste(Table& table, int row, bool copied, const RowClipboard& clipboard, Overwrite overwrite,
                   Variant variant) {
  if (!table.Has_Row(row)) return PasteOutcome::NoSuchRow;
  if (!copied) return PasteOutcome::NothingCopied;
  const std::vector<std::string>& texts = clipboard.texts;
  // Column 0 is not copied: a table of 6 columns matches 5 texts, and text i belongs to column i +
  // 1.
  if (static_cast<size_t>(table.Column_Count()) != texts.size() + 1) return PasteOutcome::ColumnMismatch;
  if (overwrite == Overwrite::Ask && Row_In_Use(table, row, variant)) return PasteOutcome::NeedsConfirmation;
  for (size_t i = 0; i < texts.size(); ++i) {
    Cell& cell = table.At(row, static_cast<int>(i) + kFirstColumn);
    // Only the tick or the text is written; the cell's other fields, read_only among them, keep
    // the values of the target row.
    if (variant == Variant::CheckBoxes && Copied_From_Check_Box(clipboard, i)) {
      cell.checked = texts[i] == kYes;
    } else {
      cell.text = texts[i];
    }
  }
  return PasteOutcome::Pasted;
}

}  // namespace

void Copy_Row(const Table& table, int row, RowClipboard& clipboard) {
  if (!table.Has_Row(row)) return;
  // The check_boxes flags stay as they are here; the plain paste does not read them.
  clipboard.texts.clear();
  for (int column = kFirstColumn; column < table.Column_Count(); ++column) {
    clipboard.texts.push_back(table.Text(row, column));
  }
}

void Copy_Row_With_Check_Boxes(const Table& table, int row, RowClipboard& clipboard) {
  if (!table.Has_Row(row)) return;
  clipboard.texts.clear();
  clipboard.check_boxes.clear();
  for (int column = kFirstColumn; column < table.Column_Count(); ++column) {
    const bool check_box = table.Is_Check_Box(column);
    const Cell& cell = table.At(row, column);
    clipboard.texts.push_back(check_box ? std::string(cell.checked ? kYes : kNo) : cell.text);
    clipboard.check_boxes.push_back(check_box);
  }
}

int Paste_Message(PasteOutcome outcome) {
  switch (outcome) {
    case PasteOutcome::NothingCopied: return 902;
    case PasteOutcome::ColumnMismatch: return 901;
    case PasteOutcome::NeedsConfirmation: return 900;
    case PasteOutcome::Pasted:
    case PasteOutcome::NoSuchRow: break;
  }
  return kNoText;
}

PasteOutcome Paste_Row(Table& table, int row, bool copied, const RowClipboard& clipboard, Overwrite overwrite) {
  return Paste(table, row, copied, clipboard, overwrite, Variant::Plain);
}

PasteOutcome Paste_Row_With_Check_Boxes(Table& table, int row, bool copied, const RowClipboard& clipboard,
                                        Overwrite overwrite) {
  return Paste(table, row, copied, clipboard, overwrite, Variant::CheckBoxes);
}

void Delete_Row(Table& table, int row) {
  if (table.Has_Row(row)) Shift_Up_From(table, row);
}

void Delete_Row_With_Check_Boxes(Table& table, int row, bool tick_first) {
  if (!table.Has_Row(row)) return;
  Shift_Up_From(table, row);
  // The tick comes after the shift, which has just cleared this row and would wipe an earlier one.
  table.At(table.Row_Count(), kFirstColumn).checked = tick_first;
}

void Insert_Row(Table& table, int row, bool mark_first) {
  if (!table.Has_Row(row)) return;
  Shift_Down_From(table, row);
  // Marking before the shift would send the mark down with the old row.
  if (mark_first) table.Set_Text(row, kFirstColumn, std::string(kYes));
}

void Insert_Row_With_Check_Boxes(Table& table, int row, bool tick_first) {
  if (!table.Has_Row(row)) return;
  Shift_Down_From(table, row);
  table.At(row, kFirstColumn).checked = tick_first;
}

bool Can_Insert_Row(const Table& table) { return !Row_Holds_Text(table, table.Row_Count()); }

namespace {

// The function row a reference cell names; nothing for an empty cell, 0 or no number.
std::optional<int> Named_Function(const FunctionReference& reference, const std::string& cell) {
  const std::optional<std::int64_t> number =
      reference.page == DaliPage::Rules ? Function_Rule_Number(cell) : text::Whole_Number(cell);
  // The range is tested on the 64-bit number, before the cast, so a huge number cannot be narrowed
  // into a valid row.
  if (!number || *number < 1 || *number > kFunctionRowCount) return std::nullopt;
  return static_cast<int>(*number);
}

// The cell naming function `to` instead: a rule keeps the text after its number.
std::string Renamed(const FunctionReference& reference, const std::string& cell, int to) {
  if (reference.page == DaliPage::Functions) return text::Whole_Text(to);
  const std::string_view text = text::Trim(cell);
  // Renaming "7 - Dim" to 6 finds the blank at index 1 and keeps " - Dim", giving "6 - Dim". With
  // no blank, find returns npos; the min caps it at the text's size, so substr gives an empty rest
  // instead of throwing.
  return text::Whole_Text(to) + std::string(text.substr(std::min(text.find(' '), text.size())));
}

template <class Visit>
void For_Each_Reference(const DaliTables& tables, Visit&& visit) {
  for (int row = 1; row <= tables.rules.Row_Count(); ++row) visit(FunctionReference{DaliPage::Rules, row, kRuleFunction});
  for (int row = 1; row <= tables.functions.Row_Count(); ++row) {
    visit(FunctionReference{DaliPage::Functions, row, kFunNextFunction});
  }
}

const Cell& Cell_Of(const DaliTables& tables, const FunctionReference& reference) {
  return Table_Of(tables, reference.page).At(reference.row, reference.column);
}

}  // namespace

std::vector<FunctionReference> References_To_Function(const DaliTables& tables, int function) {
  std::vector<FunctionReference> references;
  For_Each_Reference(tables, [&](const FunctionReference& reference) {
    const bool own_row = reference.page == DaliPage::Functions && reference.row == function;
    // An empty optional never equals a number, so cells that name no function drop out here.
    if (!own_row && Named_Function(reference, Cell_Of(tables, reference).text) == function) {
      references.push_back(reference);
    }
  });
  return references;
}

std::string Referenced_Delete_Question(int function, const std::vector<FunctionReference>& references,
                                       const UiStrings& strings) {
  std::string question = Fill_Numbers(strings[2873], {function});
  for (const FunctionReference& reference : references) {
    question += "\n" + Fill_Numbers(strings[reference.page == DaliPage::Rules ? 2875 : 2876], {reference.row});
  }
  return question + "\n" + strings[2874];
}

TableChange Function_Renumbering(const DaliTables& tables, int row, RowMove move) {
  TableChange change;
  const int last = tables.functions.Row_Count();
  For_Each_Reference(tables, [&](const FunctionReference& reference) {
    const Cell& cell = Cell_Of(tables, reference);
    const std::optional<int> named = Named_Function(reference, cell.text);
    // References to rows above the moved one keep their number. For row 3, a delete clears "3" and
    // turns "5" into "4"; an insert turns "3" into "4" and clears a reference to the last row.
    if (!named || *named < row) return;
    // Starts from a copy of the whole cell because applying the change replaces every field, not
    // just the text.
    Cell after = cell;
    if (move == RowMove::Deleted) {
      after.text = *named == row ? std::string() : Renamed(reference, cell.text, *named - 1);
    } else {
      after.text = *named == last ? std::string() : Renamed(reference, cell.text, *named + 1);
    }
    change.cells.push_back({reference.page, reference.row, reference.column, cell, after});
  });
  return change;
}

void Delete_Function_Row(DaliTables& tables, int row) {
  // Delete_Row has its own row check, but the renumbering has not: for row 0 it would lower every
  // reference although no row goes.
  if (!tables.functions.Has_Row(row)) return;
  Apply_After(Function_Renumbering(tables, row, RowMove::Deleted), tables);
  Delete_Row(tables.functions, row);
}

void Insert_Function_Row(DaliTables& tables, int row) {
  // Insert_Row does not ask Can_Insert_Row itself, so the refusal has to come here, before any
  // reference is renumbered.
  if (!tables.functions.Has_Row(row) || !Can_Insert_Row(tables.functions)) return;
  Apply_After(Function_Renumbering(tables, row, RowMove::Inserted), tables);
  Insert_Row(tables.functions, row, false);
}

}  // namespace qm::dali
