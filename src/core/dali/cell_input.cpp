#include "core/dali/cell_input.h"

#include <array>

#include "core/base/text.h"
#include "core/vocabulary/dali_vocabulary.h"

namespace qm::dali {
namespace {

// The item of `items` that `text` names, letter case and outer blanks ignored.
std::optional<std::string_view> Matching_Item(std::span<const std::string_view> items, std::string_view text) {
  const std::optional<std::size_t> item = Find_Item(items, text);
  if (!item) return std::nullopt;
  return items[*item];
}

std::span<const std::string_view> List_Items(const Table& table, int row, CellList list) {
  if (list == CellList::TypesForDevSen) return Type_List(table.Text(row, kRuleDevSen));
  return Fixed_List_Items(list);
}

// "n" alone becomes choice n; "n - mnemonic" stands as typed, as long as n names a
// function row or none.
std::optional<std::string_view> Function_Choice(std::string_view text, std::span<const std::string> choices) {
  const std::string_view trimmed = text::Trim(text);
  const size_t blank = trimmed.find(' ');
  const auto number = Function_Rule_Number(trimmed);
  if (!number || *number < 0 || *number > kFunctionRowCount) return std::nullopt;
  if (blank == std::string_view::npos) {
    const auto index = static_cast<size_t>(*number);
    if (index < choices.size()) return choices[index];
    return std::nullopt;
  }
  // An empty mnemonic leaves "n -" once the blanks at the end are trimmed.
  const std::string_view rest = trimmed.substr(blank);
  if (rest != " -" && !rest.starts_with(" - ")) return std::nullopt;
  return text;
}

std::optional<std::string_view> List_Text(const Table& table, int row, const ColumnDef& def, std::string_view text,
                                          std::span<const std::string> function_choices) {
  if (text::Trim(text).empty()) return std::string_view();
  if (def.list == CellList::FunctionChoices) return Function_Choice(text, function_choices);
  if (const auto item = Matching_Item(List_Items(table, row, def.list), text)) return item;
  if (def.editor == CellEditor::PickListOrText) return text;
  return std::nullopt;
}

// What the cell holds once it takes `text`: its text (a view of `text`, of a list item,
// of a function choice or of the cell's own text) and its check state.
struct CellValue {
  std::string_view text;
  bool checked;
};

std::optional<CellValue> Value_Of_Column(const Table& table, int row, int column, std::string_view text,
                                         std::span<const std::string> function_choices) {
  const ColumnDef& def = table.Columns()[static_cast<size_t>(column)];
  const Cell& cell = table.At(row, column);
  if (cell.read_only) return std::nullopt;
  switch (def.editor) {
    case CellEditor::RowNumber:
    case CellEditor::ReadOnlyText:
      return std::nullopt;
    case CellEditor::CheckBox:
    case CellEditor::TextCheckBox: {
      const auto ticked = Check_Box_Value(text);
      if (!ticked) return std::nullopt;
      if (def.editor == CellEditor::CheckBox) return CellValue{cell.text, *ticked};
      return CellValue{*ticked ? kYes : kNo, cell.checked};
    }
    case CellEditor::PickList:
    case CellEditor::PickListOrText: {
      const auto list_text = List_Text(table, row, def, text, function_choices);
      if (!list_text) return std::nullopt;
      return CellValue{*list_text, cell.checked};
    }
    case CellEditor::Text:
      return CellValue{text, cell.checked};
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> Check_Box_Value(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, bool>, 6> kForms{
      {{"Y", true}, {"N", false}, {"1", true}, {"0", false}, {"true", true}, {"false", false}}};
  const std::string_view trimmed = text::Trim(text);
  for (const auto& [form, value] : kForms) {
    if (text::Equal_Ignoring_Case(form, trimmed)) return value;
  }
  return std::nullopt;
}

bool Take_Cell_Text(Table& table, int row, int column, std::string_view text,
                    std::span<const std::string> function_choices) {
  const std::optional<CellValue> value = Value_Of_Column(table, row, column, text, function_choices);
  if (!value || text::First_Unheld_Character(value->text)) return false;
  Cell& cell = table.At(row, column);
  cell.text.assign(value->text);  // in place, in the room the cell's text already has
  cell.checked = value->checked;
  return true;
}

std::string Cell_Text_Out(const Table& table, int row, int column) {
  const Cell& cell = table.At(row, column);
  if (table.Is_Check_Box(column)) return std::string(cell.checked ? kYes : kNo);
  return cell.text;
}

}  // namespace qm::dali
