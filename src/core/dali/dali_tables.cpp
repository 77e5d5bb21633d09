/*
 * Supplies the choices of the fixed drop-down lists and moves table contents between owned strings
 * and views of them. A Table owns its texts, while TableCells and DaliCells only point at them, so
 * building either copies no text. Assign_Cells goes the other way, copying viewed texts into the
 * Table's own strings.
 */
#include "core/dali/dali_tables.h"

#include "core/base/number_text.h"
#include "core/base/text.h"

namespace qm::dali {

std::span<const std::string_view> Fixed_List_Items(CellList list) {
  switch (list) {
    case CellList::RecallLevels: return kRecallLevels;
    case CellList::DevSen: return kDevSenItems;
    case CellList::NumBytes: return kNumBytesItems;
    case CellList::FunctionNames: return kFunctionNames;
    case CellList::ConditionNames: return kConditionNames;
    case CellList::EventNames: return kEventNames;
    case CellList::ChannelNames: return Channel_Names();
    case CellList::None:
    case CellList::TypesForDevSen:
    case CellList::FunctionChoices: break;
  }
  return {};
}

std::span<const std::string_view> Type_List(std::string_view dev_sen) {
  if (dev_sen == kSensor) return kSensorTypes;
  if (dev_sen == kDevice) return kDeviceTypes;
  return {};
}

// Set_Text clears a cell before filling it, so a text that views a different cell of this same
// table may already be overwritten when its turn comes.
void Table::Assign_Cells(const TableCells& cells) {
  for (int row = 1; row <= Row_Count(); ++row) {
    for (int column = 0; column < Column_Count(); ++column) {
      Cell& cell = At(row, column);
      const std::string_view text = cells.Text(row, column);
      // A view of this very cell is already its text.
      if (text.data() != cell.text.data() || text.size() != cell.text.size()) Set_Text(row, column, text);
      cell.checked = cells.Checked(row, column);
    }
  }
}

// Changing a source cell's text afterwards can leave its view stale or dangling.
TableCells::TableCells(const Table& table) : TableCells(table.Columns(), table.Row_Count()) {
  for (int row = 1; row <= Row_Count(); ++row) {
    for (int column = 0; column < Column_Count(); ++column) {
      const Cell& cell = table.At(row, column);
      Set_Text(row, column, cell.text);
      Set_Checked(row, column, cell.checked);
    }
  }
}

// The static array keeps the returned views valid after the call; slot 0 stays empty so that row 1
// reads texts[1].
std::string_view Row_Number_Text(int row) {
  static const auto texts = [] {
    std::array<std::string, kRuleRowCount + 1> built;
    for (int number = 1; number <= kRuleRowCount; ++number) built[static_cast<size_t>(number)] = text::Whole_Text(number);
    return built;
  }();
  assert(row >= 1 && row <= kRuleRowCount);
  return texts[static_cast<size_t>(row)];
}

void Keep_File_Rows(const Table& from, Table& to) {
  if (from.Column_Count() < 2 || to.Column_Count() < 2) return;
  // Rows of `to` beyond the end of `from` keep their own file_row.
  for (int row = 1; row <= to.Row_Count() && row <= from.Row_Count(); ++row) {
    to.At(row, 1).file_row = from.At(row, 1).file_row;
  }
}

// The document pointers are borrowed: `tables` must keep both documents alive while these cells
// are used.
DaliCells::DaliCells(const DaliTables& tables)
    : devices(tables.devices),
      rules(tables.rules),
      functions(tables.functions),
      device_document(tables.device_document.get()),
      dali2_document(tables.dali2_document.get()) {}

}  // namespace qm::dali
