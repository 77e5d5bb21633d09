#pragma once

#include <array>
#include <bitset>
#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text.h"
#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/dali_vocabulary.h"

namespace pugi {
class xml_document;
}

namespace qm::dali {

// The three tables of the DALI Access window as plain data. Rows are numbered from
// 1 as in the grids (row 0 is the header row, which the model does not hold);
// columns are the grid's columns, column 0 included.

inline constexpr int kDeviceRowCount = kDeviceCount;  // row r is DALI short address r - 1
inline constexpr int kRuleRowCount = 256;      // row r is DALI-2 input rule r
inline constexpr int kFunctionRowCount = 250;  // row k is function rule k

// Columns of the device table (`ACG_DALI_Device`); it has no row-number column.
enum DeviceColumn : int {
  kDevName = 0,  // "DALI ID Device 0" ... from the UI string table, read-only
  kDevEnable,    // "Y" / "N", check box bound to the text
  kDevMinMax,    // "Y" / "N", check box bound to the text
  kDevRecall,    // one of kRecallLevels
  kDeviceColumnCount
};

// Columns of the rule table (`ASG`); column 0 is the row number.
enum RuleColumn : int {
  kRuleNumber = 0,
  kRuleEnable,  // check box: Cell::checked
  kRuleDevSen,
  kRuleType,
  kRuleChNumber,
  kRuleInstance,
  kRuleCommand,
  kRuleTimeSend,
  kRuleTimeOut,
  kRuleFunction,
  kRulePosition,
  kRuleNumBytes,
  kRuleMnemonic,
  kRuleColumnCount
};

// Columns of the function table (`ACG`); column 0 is the row number.
enum FunctionColumn : int {
  kFunNumber = 0,
  kFunFunction,
  kFunCondition,
  kFunValue,  // Event / Value
  kFunChannel,
  kFunBrightness,
  kFunNextFunction,
  kFunMnemonic,
  kFunctionColumnCount
};

// How a column's cells are edited.
enum class CellEditor : std::uint8_t {
  RowNumber,       // fixed column 0 showing the row number
  ReadOnlyText,    // shown, never edited
  CheckBox,        // a check state (Cell::checked), no text
  TextCheckBox,    // a check box bound to the cell text: ticked "Y", unticked "N"
  PickList,        // drop-down list; only its items can be chosen
  PickListOrText,  // drop-down list that also accepts typed text
  Text,            // plain text editor
};

// Which items a list editor offers.
enum class CellList : std::uint8_t {
  None,
  RecallLevels,
  DevSen,
  TypesForDevSen,   // depends on the row: Type_List(Dev/Sen cell of that row)
  FunctionChoices,  // depends on the table: DaliTables::SelFunct
  NumBytes,
  FunctionNames,
  ConditionNames,
  EventNames,
  ChannelNames,
};

struct Rgb {
  std::uint8_t red, green, blue;
};

inline constexpr int kNoText = -1;  // no UI text (e.g. a column without a hint)

// One column of a grid: header and hint are UI text indices; the hint is shown over
// the header cell only. Width in pixels; 0 leaves it to the window.
struct ColumnDef {
  int header;
  int hint;
  CellEditor editor;
  CellList list;
  const char* attribute;  // attribute of the DALI-2 file's row element; nullptr when not saved
  int width;
  Rgb background;
  bool centred;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightOrange{255, 216, 176};
inline constexpr Rgb kLightCyan{224, 250, 254};
inline constexpr Rgb kLightGreen{168, 255, 168};
inline constexpr Rgb kLightBlue{213, 213, 255};
inline constexpr Rgb kLightPink{252, 214, 244};
inline constexpr Rgb kLightYellow{255, 255, 168};

inline constexpr std::array<ColumnDef, kDeviceColumnCount> kDeviceColumns{{
    {758, kNoText, CellEditor::ReadOnlyText, CellList::None, nullptr, 180, kWhite, false},
    {759, kNoText, CellEditor::TextCheckBox, CellList::None, nullptr, 80, kWhite, true},
    {762, kNoText, CellEditor::TextCheckBox, CellList::None, nullptr, 110, kWhite, true},
    {763, kNoText, CellEditor::PickList, CellList::RecallLevels, nullptr, 280, kWhite, false},
}};

inline constexpr std::array<ColumnDef, kRuleColumnCount> kRuleColumns{{
    {2500, kNoText, CellEditor::RowNumber, CellList::None, nullptr, 40, kWhite, false},
    {2501, 2515, CellEditor::CheckBox, CellList::None, kRuleAttributes[kRuleEnableAttribute].data(), 50, kLightOrange,
     true},
    {2502, 2516, CellEditor::PickList, CellList::DevSen, kRuleAttributes[kRuleDeviceSensorAttribute].data(), 80,
     kLightCyan, false},
    {2503, 2517, CellEditor::PickList, CellList::TypesForDevSen, kRuleAttributes[kRuleTypeAttribute].data(), 120,
     kLightCyan, false},
    {2504, 2518, CellEditor::Text, CellList::None, kRuleAttributes[kRuleChannelNumberAttribute].data(), 80, kLightCyan,
     false},
    {2505, 2519, CellEditor::Text, CellList::None, kRuleAttributes[kRuleInstanceAttribute].data(), 60, kLightCyan,
     false},
    {2510, 2524, CellEditor::Text, CellList::None, kRuleAttributes[kRuleCommandAttribute].data(), 70, kLightGreen,
     false},
    {2507, 2521, CellEditor::Text, CellList::None, kRuleAttributes[kRuleTimeSendAttribute].data(), 70, kLightGreen,
     false},
    {2508, 2522, CellEditor::Text, CellList::None, kRuleAttributes[kRuleTimeOutAttribute].data(), 70, kLightGreen,
     false},
    {2513, 2527, CellEditor::PickList, CellList::FunctionChoices, kRuleAttributes[kRuleFunctionAttribute].data(), 70,
     kLightBlue, false},
    {2509, 2523, CellEditor::Text, CellList::None, kRuleAttributes[kRulePositionAttribute].data(), 70, kLightPink,
     false},
    {2558, 2559, CellEditor::PickList, CellList::NumBytes, kRuleAttributes[kRuleNumBytesAttribute].data(), 70,
     kLightPink, false},
    {2514, 2528, CellEditor::Text, CellList::None, kRuleAttributes[kRuleMnemonicAttribute].data(), 130, kWhite, false},
}};

inline constexpr std::array<ColumnDef, kFunctionColumnCount> kFunctionColumns{{
    {2539, kNoText, CellEditor::RowNumber, CellList::None, nullptr, 40, kWhite, false},
    {2540, 2545, CellEditor::PickList, CellList::FunctionNames, kFunctionAttributes[kFunctionNameAttribute].data(), 140,
     kLightCyan, false},
    {2541, 2546, CellEditor::PickList, CellList::ConditionNames,
     kFunctionAttributes[kFunctionConditionAttribute].data(), 140, kLightGreen, false},
    {2542, 2547, CellEditor::PickListOrText, CellList::EventNames, kFunctionAttributes[kFunctionValueAttribute].data(),
     140, kLightGreen, false},
    {2560, 2562, CellEditor::PickList, CellList::ChannelNames, kFunctionAttributes[kFunctionChannelAttribute].data(),
     140, kLightYellow, false},
    {2561, 2563, CellEditor::Text, CellList::None, kFunctionAttributes[kFunctionBrightnessAttribute].data(), 140,
     kLightYellow, false},
    {2543, 2548, CellEditor::Text, CellList::None, kFunctionAttributes[kFunctionNextAttribute].data(), 140,
     kLightOrange, false},
    {2544, 2549, CellEditor::Text, CellList::None, kFunctionAttributes[kFunctionMnemonicAttribute].data(), 200, kWhite,
     false},
}};

// The device table's first column shows UI text kDeviceNameText + r in row r.
inline constexpr int kDeviceNameText = 609;

// The items of a list that does not depend on the row; empty for None,
// TypesForDevSen and FunctionChoices.
std::span<const std::string_view> Fixed_List_Items(CellList list);

// The Type list for a row whose Dev/Sen cell holds `dev_sen`: the sensor types for
// exactly "Sensor", the device types for exactly "Device", empty otherwise.
std::span<const std::string_view> Type_List(std::string_view dev_sen);

// Items of the device table's header menus (fixed texts): picking one sets `value`
// in `column` of rows 1 to 64.
struct HeaderMenuItem {
  int column;
  std::string_view caption;
  std::string_view value;
};
inline constexpr std::array<HeaderMenuItem, 5> kDeviceHeaderMenu{{
    {kDevMinMax, "Select All", kYes},
    {kDevMinMax, "Clear All", kNo},
    {kDevRecall, "Select All None", kRecallNone},
    {kDevRecall, "Select All Recall Min-Max Level for Switch", kRecallMinMax},
    {kDevRecall, "Select All Recall Old Value Level for Switch", kRecallOldValue},
}};

struct Cell {
  std::string text;
  bool checked = false;    // state of a CheckBox cell; meaningless in other columns
  bool read_only = false;  // the grid refuses to edit the cell
  // Column 1 of a rule or function row: which element of its section in the file the
  // row was read from (1 for the first), 0 for none. It moves with the row's cells,
  // so that a rewrite gives the row back what the table does not hold.
  int file_row = 0;
};

class TableCells;

// The columns and rows of a grid below its header row, and where a cell lies when the
// cells are kept row after row.
class TableShape {
 public:
  TableShape(std::span<const ColumnDef> columns, int rows) : columns_(columns), rows_(rows) {}

  int Row_Count() const { return rows_; }
  int Column_Count() const { return static_cast<int>(columns_.size()); }  // column 0 included
  std::span<const ColumnDef> Columns() const { return columns_; }
  bool Is_Check_Box(int column) const { return columns_[static_cast<size_t>(column)].editor == CellEditor::CheckBox; }
  bool Has_Row(int row) const { return row >= 1 && row <= rows_; }

 protected:
  size_t Cell_Count() const { return static_cast<size_t>(rows_) * columns_.size(); }
  size_t Index(int row, int column) const {
    assert(Has_Row(row) && column >= 0 && column < Column_Count());
    return static_cast<size_t>(row - 1) * columns_.size() + static_cast<size_t>(column);
  }

 private:
  std::span<const ColumnDef> columns_;
  int rows_;
};

// The cells of one grid below its header row.
class Table : public TableShape {
 public:
  Table(std::span<const ColumnDef> columns, int rows) : TableShape(columns, rows), cells_(Cell_Count()) {}

  // row 1 to Row_Count(), column 0 to Column_Count() - 1.
  Cell& At(int row, int column) { return cells_[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  const std::string& Text(int row, int column) const { return At(row, column).text; }
  // In place, so that the cell keeps the room its text already has.
  void Set_Text(int row, int column, std::string_view text) {
    std::string& cell = At(row, column).text;
    cell.clear();
    cell.append(text);
  }
  bool Checked(int row, int column) const { return At(row, column).checked; }
  void Set_Checked(int row, int column, bool checked) { At(row, column).checked = checked; }

  // Every cell's text and check state from `cells`, which has this table's columns and
  // rows; the cells' other states stay.
  void Assign_Cells(const TableCells& cells);

 private:
  std::vector<Cell> cells_;
};

// The cells of one table as the checks read them: each text a view of where it lies
// (in a project file's parsed document, in the vocabulary, in the UI strings or in a
// Table's own strings), with the check boxes' states. The project check reads the files
// into these without copying a text; a Table converts to the views of its cells, so
// that the window's model is checked by the same code. The texts must outlive the cells.
class TableCells : public TableShape {
 public:
  // Every text empty, no box ticked.
  TableCells(std::span<const ColumnDef> columns, int rows)
      : TableShape(columns, rows), texts_(Cell_Count()), checked_(texts_.size()) {}
  TableCells(const Table& table);  // NOLINT(google-explicit-constructor): a view, as std::string_view of a string

  std::string_view Text(int row, int column) const { return texts_[Index(row, column)]; }
  bool Checked(int row, int column) const { return checked_[Index(row, column)] != 0; }
  void Set_Text(int row, int column, std::string_view text) { texts_[Index(row, column)] = text; }
  void Set_Checked(int row, int column, bool checked) { checked_[Index(row, column)] = checked ? 1 : 0; }

 private:
  std::vector<std::string_view> texts_;
  std::vector<std::uint8_t> checked_;
};

// The text of column 0 in row `row` (1 to kRuleRowCount) of the rule and function tables.
std::string_view Row_Number_Text(int row);

// The functions below read a Table and its TableCells alike.

// The rows in use of a rule or function table: rows 1 to the last one before the
// first row whose cell in `key_column` is blank (Dev/Sen for rules, Function for
// function rules). Rows after that gap are neither checked nor saved.
template <class Cells>
int Rows_In_Use(const Cells& table, int key_column) {
  int row = 1;
  while (table.Has_Row(row) && !text::Trim(table.Text(row, key_column)).empty()) ++row;
  return row - 1;
}

// Whether a row holds anything: a cell of column 1 on, not a check box, whose text,
// trimmed, is not empty.
template <class Cells>
bool Row_Holds_Text(const Cells& table, int row) {
  for (int column = 1; column < table.Column_Count(); ++column) {
    if (!table.Is_Check_Box(column) && !text::Trim(table.Text(row, column)).empty()) return true;
  }
  return false;
}

// The last row that holds anything; 0 when none does.
template <class Cells>
int Last_Row_Holding_Text(const Cells& table) {
  int row = table.Row_Count();
  while (row >= 1 && !Row_Holds_Text(table, row)) --row;
  return row;
}

// Each row of `to` takes the file row of the same row of `from` (a table replaced
// row by row, as an import does, keeps what its rows do not show).
void Keep_File_Rows(const Table& from, Table& to);

// Everything the DALI Access window edits, plus the window state that outlives a
// showing: the copied-row flags and the function choices.
struct DaliTables {
  Table devices{kDeviceColumns, kDeviceRowCount};
  Table rules{kRuleColumns, kRuleRowCount};
  Table functions{kFunctionColumns, kFunctionRowCount};

  // The files as the tables were read from them (empty when missing or unreadable):
  // a save keeps what the tables do not hold.
  std::shared_ptr<const pugi::xml_document> device_document;
  std::shared_ptr<const pugi::xml_document> dali2_document;

  std::vector<std::string> SelFunct;  // function choices offered by the rule table's Function column
  bool Do_Copy = false;               // a row was copied from the rule table
  bool Do_Copy_Fun = false;           // a row was copied from the function table
};

// The three tables as the checks read them, with the files they were read from (null
// when missing or unreadable). DaliTables convert to the views of their cells.
struct DaliCells {
  DaliCells() = default;
  DaliCells(const DaliTables& tables);  // NOLINT(google-explicit-constructor): views, as TableCells

  TableCells devices{kDeviceColumns, kDeviceRowCount};
  TableCells rules{kRuleColumns, kRuleRowCount};
  TableCells functions{kFunctionColumns, kFunctionRowCount};
  const pugi::xml_document* device_document = nullptr;
  const pugi::xml_document* dali2_document = nullptr;
  // Rule rows whose element in the DALI-2 file holds the columns' attributes alone, in the
  // columns' order, as the window writes them: the file holds nothing else for them. None
  // for cells of a window's tables.
  std::bitset<kRuleRowCount> rules_as_written;
};

}  // namespace qm::dali
