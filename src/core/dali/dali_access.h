#pragma once

#include <filesystem>
#include <string_view>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"
#include "core/i18n/ui_strings.h"
#include "core/platform/status.h"
#include "core/platform/xml_document.h"

namespace qm::dali {

// Column 0 of the device table: UI text 610 "DALI ID Device 0" to 673, read-only.
// Runs at opening and whenever the language changes.
void Apply_Device_Names(Table& devices, const UiStrings& strings);

// Select All / Clear All and the device table's header menus: `value` into `column`
// of rows 1 to 64.
void Set_Device_Column(Table& devices, int column, std::string_view value);

// The rows of table `page` as every opening starts them, before the files are read:
// devices disabled with Min-Max "N" and Recall "None" (their names stay), rules and
// function rules numbered and empty, each rule ticked.
void Reset_Rows(DaliPage page, Table& table);

// What the window shows every time it opens, in this order: every device disabled
// with Min-Max "N" and Recall "None", named from `strings`; the device file; 256
// empty rules, each ticked; 250 empty function rows; the DALI-2 file; the rule
// table's copied-row flag cleared (the function table's stays); the function choices rebuilt. Missing files leave the
// defaults. A file that cannot be parsed is skipped and its XML error is returned
// (the first one when both fail); the tables are complete in every case.
Status Open_Dali_Tables(DaliTables& tables, const std::filesystem::path& device_file,
                        const std::filesystem::path& dali2_file, const UiStrings& strings);

// The tables as that opening reads them from the files, with what became of each
// file, and the files' documents kept for the save; the window state (copied-row
// flag, function choices) is left alone.
struct DaliFilesRead {
  Status device_file = Status::Ok();
  Status dali2_file = Status::Ok();
};
DaliFilesRead Load_Dali_Tables(DaliTables& tables, const std::filesystem::path& device_file,
                               const std::filesystem::path& dali2_file, const UiStrings& strings);

// The cells as that opening reads them, from documents already loaded (null for a
// missing file), every text left where it lies: in the documents, which must outlive
// the cells, in the vocabulary or in `strings`.
DaliCells Read_Dali_Cells(const pugi::xml_document* device_document, const pugi::xml_document* dali2_document,
                          const UiStrings& strings);

// OK after the checks have passed: the device file, then the DALI-2 file, each
// replaced whole, keeping what the tables' files held beyond the tables (see
// Build_Device_Document and Build_Dali2_Document). Stops at the first file that
// cannot be saved.
Status Save_Dali_Tables(const DaliTables& tables, const std::filesystem::path& device_file,
                        const std::filesystem::path& dali2_file);

}  // namespace qm::dali
