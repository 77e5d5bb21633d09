#include "core/dali/dali_access.h"

#include <charconv>
#include <iterator>

#include "core/dali/dali_files.h"
#include "core/dali/function_rules.h"

namespace qm::dali {
namespace {

// Column 0 numbered, every other cell empty and editable; check boxes take `ticked`.
void Reset_Numbered_Rows(Table& table, bool ticked) {
  // In place, so that each cell keeps the room its text already has.
  for (int row = 1; row <= table.Row_Count(); ++row) {
    char number[16];
    const std::to_chars_result written = std::to_chars(std::begin(number), std::end(number), row);
    table.At(row, 0) = Cell{std::string(number, written.ptr), false, true};
    for (int column = 1; column < table.Column_Count(); ++column) {
      Cell& cell = table.At(row, column);
      cell.text.clear();
      cell.checked = ticked && table.Is_Check_Box(column);
      cell.read_only = false;
      cell.file_row = 0;
    }
  }
}

}  // namespace

void Reset_Rows(DaliPage page, Table& table) {
  switch (page) {
    case DaliPage::Devices:
      Set_Device_Column(table, kDevEnable, kNo);
      Set_Device_Column(table, kDevMinMax, kNo);
      Set_Device_Column(table, kDevRecall, kRecallNone);
      return;
    case DaliPage::Rules: return Reset_Numbered_Rows(table, true);
    case DaliPage::Functions: return Reset_Numbered_Rows(table, false);
  }
}

void Apply_Device_Names(Table& devices, const UiStrings& strings) {
  for (int row = 1; row <= devices.Row_Count(); ++row) {
    devices.At(row, kDevName) = Cell{strings[kDeviceNameText + row], false, true};
  }
}

void Set_Device_Column(Table& devices, int column, std::string_view value) {
  for (int row = 1; row <= devices.Row_Count(); ++row) devices.Set_Text(row, column, std::string(value));
}

namespace {

// Every table at its opening defaults, the device names in the current language.
void Reset_Tables(DaliTables& tables, const UiStrings& strings) {
  Apply_Device_Names(tables.devices, strings);
  Reset_Rows(DaliPage::Devices, tables.devices);
  Reset_Rows(DaliPage::Rules, tables.rules);
  Reset_Rows(DaliPage::Functions, tables.functions);
}

}  // namespace

void Fill_Dali_Tables(DaliTables& tables, xml::KeptDocument device_document, xml::KeptDocument dali2_document,
                      const UiStrings& strings) {
  Reset_Tables(tables, strings);
  if (device_document) Read_Device_Document(*device_document, tables.devices);
  if (dali2_document) Read_Dali2_Document(*dali2_document, tables.functions, tables.rules);
  tables.device_document = std::move(device_document);
  tables.dali2_document = std::move(dali2_document);
}

DaliFilesRead Load_Dali_Tables(DaliTables& tables, const std::filesystem::path& device_file,
                               const std::filesystem::path& dali2_file, const UiStrings& strings) {
  DaliFilesRead read;
  Reset_Tables(tables, strings);
  read.device_file = Read_Device_File(device_file, tables.devices, &tables.device_document);
  read.dali2_file = Read_Dali2_File(dali2_file, tables.functions, tables.rules, &tables.dali2_document);
  return read;
}

Status Open_Dali_Tables(DaliTables& tables, const std::filesystem::path& device_file,
                        const std::filesystem::path& dali2_file, const UiStrings& strings) {
  DaliFilesRead read = Load_Dali_Tables(tables, device_file, dali2_file, strings);
  tables.Do_Copy = false;
  Compile_Function(tables);
  return read.device_file ? read.dali2_file : read.device_file;
}

Status Save_Dali_Tables(const DaliTables& tables, const std::filesystem::path& device_file,
                        const std::filesystem::path& dali2_file) {
  if (Status saved = Write_Device_File(tables.devices, device_file, tables.device_document.get()); !saved) {
    return saved;
  }
  return Write_Dali2_File(tables.functions, tables.rules, dali2_file, tables.dali2_document.get());
}

}  // namespace qm::dali
