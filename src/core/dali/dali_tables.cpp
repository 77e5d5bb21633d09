#include "core/dali/dali_tables.h"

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

int Rows_In_Use(const Table& table, int key_column) {
  int row = 1;
  while (table.Has_Row(row) && !text::Trim(table.Text(row, key_column)).empty()) ++row;
  return row - 1;
}

bool Row_Holds_Text(const Table& table, int row) {
  for (int column = 1; column < table.Column_Count(); ++column) {
    if (!table.Is_Check_Box(column) && !text::Trim(table.Text(row, column)).empty()) return true;
  }
  return false;
}

int Last_Row_Holding_Text(const Table& table) {
  int row = table.Row_Count();
  while (row >= 1 && !Row_Holds_Text(table, row)) --row;
  return row;
}

void Keep_File_Rows(const Table& from, Table& to) {
  if (from.Column_Count() < 2 || to.Column_Count() < 2) return;
  for (int row = 1; row <= to.Row_Count() && row <= from.Row_Count(); ++row) {
    to.At(row, 1).file_row = from.At(row, 1).file_row;
  }
}

}  // namespace qm::dali
