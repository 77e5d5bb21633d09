/*
 * Gives the three DALI tables their opening contents, lays the files' contents over them and
 * writes the tables back. The filling helpers are templates, so the editable Table and the
 * TableCells that the checks read start from the same texts and check states. The defaults must be
 * in place before a file is read, because a missing file changes nothing and leaves them showing.
 * An editable Table also has the read-only mark and file row of its cells reset, which the
 * TableCells path does without.
 */
#include "core/dali/dali_access.h"

#include "core/dali/dali_files.h"
#include "core/dali/function_rules.h"

namespace qm::dali {
namespace {

// The opening texts and check states, the same for a Table and for TableCells.

// Column 0 numbered and the check boxes set to `ticked`; the other cells are left as they
// are. On cells all empty and unticked, as new TableCells are, this is Number_Rows.
template <class Cells>
void Number_And_Tick(Cells& table, bool ticked) {
  for (int row = 1; row <= table.Row_Count(); ++row) {
    table.Set_Text(row, 0, Row_Number_Text(row));
    for (int column = 1; column < table.Column_Count(); ++column) {
      if (table.Is_Check_Box(column)) table.Set_Checked(row, column, ticked);
    }
  }
}

// Column 0 numbered, every other cell empty; check boxes take `ticked`.
void Number_Rows(Table& table, bool ticked) {
  // Wipes what an earlier opening or the user left. The text of column 0 is skipped because
  // Number_And_Tick writes it in any case.
  for (int row = 1; row <= table.Row_Count(); ++row) {
    for (int column = 0; column < table.Column_Count(); ++column) {
      if (column != 0) table.Set_Text(row, column, std::string_view());
      table.Set_Checked(row, column, false);
    }
  }
  // Has to follow the loop above, which unticks every cell and would undo the ticks set here.
  Number_And_Tick(table, ticked);
}

template <class Cells>
void Name_Devices(Cells& devices, const UiStrings& strings) {
  for (int row = 1; row <= devices.Row_Count(); ++row) {
    // The names are consecutive UI texts, row 1 taking the one just after kDeviceNameText, so they
    // must stay together and in row order.
    devices.Set_Text(row, kDevName, strings[kDeviceNameText + row]);
    devices.Set_Checked(row, kDevName, false);
  }
}

template <class Cells>
void Fill_Device_Column(Cells& devices, int column, std::string_view value) {
  for (int row = 1; row <= devices.Row_Count(); ++row) devices.Set_Text(row, column, value);
}

// Leaves the name column alone, so it can run before or after Name_Devices.
template <class Cells>
void Reset_Devices(Cells& devices) {
  Fill_Device_Column(devices, kDevEnable, kNo);
  Fill_Device_Column(devices, kDevMinMax, kNo);
  Fill_Device_Column(devices, kDevRecall, kRecallNone);
}

// Column 0 read-only, every other cell editable; no row read from a file.
void Free_Numbered_Rows(Table& table) {
  for (int row = 1; row <= table.Row_Count(); ++row) {
    for (int column = 0; column < table.Column_Count(); ++column) {
      Cell& cell = table.At(row, column);
      // Also lifts a read-only mark set on any other cell since the last reset.
      cell.read_only = column == 0;
      cell.file_row = 0;
    }
  }
}

}  // namespace

// The device page gets only its three setting columns back; the names and the marks on their cells
// belong to Apply_Device_Names. Rules start ticked, function rows unticked.
void Reset_Rows(DaliPage page, Table& table) {
  switch (page) {
    case DaliPage::Devices: return Reset_Devices(table);
    case DaliPage::Rules:
      Number_Rows(table, true);
      return Free_Numbered_Rows(table);
    case DaliPage::Functions:
      Number_Rows(table, false);
      return Free_Numbered_Rows(table);
  }
}

void Apply_Device_Names(Table& devices, const UiStrings& strings) {
  Name_Devices(devices, strings);
  for (int row = 1; row <= devices.Row_Count(); ++row) {
    Cell& cell = devices.At(row, kDevName);
    cell.read_only = true;
    cell.file_row = 0;
  }
}

void Set_Device_Column(Table& devices, int column, std::string_view value) {
  Fill_Device_Column(devices, column, value);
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

DaliCells Read_Dali_Cells(const pugi::xml_document* device_document, const pugi::xml_document* dali2_document,
                          const UiStrings& strings) {
  // New cells are empty and unticked, so Number_And_Tick is enough here and the clearing pass of
  // Number_Rows is not needed.
  DaliCells cells;
  Name_Devices(cells.devices, strings);
  Reset_Devices(cells.devices);
  Number_And_Tick(cells.rules, true);
  Number_And_Tick(cells.functions, false);
  if (device_document) Read_Device_Document(*device_document, cells.devices);
  if (dali2_document) Read_Dali2_Document(*dali2_document, cells.functions, cells.rules, &cells.rules_as_written);
  // The documents are borrowed, not owned. Rows_Past_The_Tables later uses the DALI-2 one to count
  // the rows the file holds.
  cells.device_document = device_document;
  cells.dali2_document = dali2_document;
  return cells;
}

DaliFilesRead Load_Dali_Tables(DaliTables& tables, const std::filesystem::path& device_file,
                               const std::filesystem::path& dali2_file, const UiStrings& strings) {
  DaliFilesRead read;
  Reset_Tables(tables, strings);
  // Each status is kept apart and the second read does not depend on the first, so a bad device
  // file still lets the rules load.
  read.device_file = Read_Device_File(device_file, tables.devices, &tables.device_document);
  read.dali2_file = Read_Dali2_File(dali2_file, tables.functions, tables.rules, &tables.dali2_document);
  return read;
}

Status Open_Dali_Tables(DaliTables& tables, const std::filesystem::path& device_file,
                        const std::filesystem::path& dali2_file, const UiStrings& strings) {
  DaliFilesRead read = Load_Dali_Tables(tables, device_file, dali2_file, strings);
  tables.Do_Copy = false;
  // Runs after the load so that the choices are built from the function rows just read, not from
  // the defaults.
  Compile_Function(tables);
  // A failed device file wins; otherwise the DALI-2 status is returned, whether it is OK or an
  // error.
  return read.device_file ? read.dali2_file : read.device_file;
}

Status Save_Dali_Tables(const DaliTables& tables, const std::filesystem::path& device_file,
                        const std::filesystem::path& dali2_file) {
  // The two saves are separate steps: when the DALI-2 save fails, the device file has already been
  // written with the new cells. The documents stay owned by `tables` and are only lent to the
  // writers.
  if (Status saved = Write_Device_File(tables.devices, device_file, tables.device_document.get()); !saved) {
    return saved;
  }
  return Write_Dali2_File(tables.functions, tables.rules, dali2_file, tables.dali2_document.get());
}

}  // namespace qm::dali
