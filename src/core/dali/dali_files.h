#pragma once

#include <filesystem>

#include <pugixml.hpp>

#include "core/dali/dali_tables.h"
#include "core/platform/status.h"
#include "core/platform/xml_document.h"

namespace qm::dali {

// The device file DALI_Access.xml: the root DALI_Access holds, for each device
// index i from 0 to 63, the elements DALI_ID_DEVICE_<i> (enable, "1"/"0"),
// DALI_ID_DEVICE_<i>_MIN_MAN_VALUE ("1"/"0") and DALI_ID_DEVICE_<i>_RECALL_LEVEL
// (the recall text), followed at the top level by the comment "SW_VERSION = <version>".
//
// The DALI-2 file DALI2_Access.xml: the root DALI2_Access holds the sections
// DALI2_Functions_Rules and DALI2_SetAccess_Rules, one empty element per row whose
// attributes carry the cell texts, then the same comment.

// The texts the device file is written with for device row `row` (1 to 64): its Enable
// and Min-Max elements "1" for a cell reading Yes and "0" otherwise, its Recall element
// the cell's text. Nothing else of the device is written.
struct DeviceRowTexts {
  std::string_view enable;
  std::string_view min_max;
  std::string_view recall;
};
DeviceRowTexts Device_Row_Texts(const TableCells& devices, int row);

// Builds the device file from rows 1 to 64 of the device table, with Device_Row_Texts.
// With `kept`, the file the table was read from, whose first top-level node is an
// element: that document with the three elements of every device set in place (the first of each name; a
// missing one is added after the element written before it) and its version comment
// updated, so that everything else (a device's _DIMMING_MODE, any other element,
// attribute or node) stays where it stood.
void Build_Device_Document(pugi::xml_document& doc, const TableCells& devices,
                           const pugi::xml_document* kept = nullptr);

// Builds the DALI-2 file: function rows up to the first one whose Function cell is
// blank, then rule rows up to the first one whose Dev/Sen cell is blank. Texts are
// written untrimmed; a rule's Enable is "Y" or "N" from its check box. With `kept`,
// the file the tables were read from, holding the root DALI2_Access: that document,
// where each section's rows are rebuilt in table order, a row read from the file
// (Cell::file_row) being its element with the columns' attributes set in place, so
// that its other attributes (a rule's Event, any unknown one), its children and the
// nodes that stood before it stay; a row the file did not hold is a new `row`
// element. Elements of the file that no row of the table came from are dropped, as
// the window dropped their rows; everything outside the two sections stays.
void Build_Dali2_Document(pugi::xml_document& doc, const Table& functions, const Table& rules,
                          const pugi::xml_document* kept = nullptr);

Status Write_Device_File(const Table& devices, const std::filesystem::path& path,
                         const pugi::xml_document* kept = nullptr);
Status Write_Dali2_File(const Table& functions, const Table& rules, const std::filesystem::path& path,
                        const pugi::xml_document* kept = nullptr);

// Sets the device rows from a loaded device file. The root is the first node of the
// document, whatever its name. Enable: exactly "1" is "Y", anything else or a missing
// element "N". Min-Max: exactly "1" is "Y", any other text "N", a missing element
// leaves the cell. Recall: one of the two recall texts is taken over, any other text
// is "None", a missing element leaves the cell.
void Read_Device_Document(const pugi::xml_document& doc, Table& devices);
// The same into cells, each text the vocabulary's own.
void Read_Device_Document(const pugi::xml_document& doc, TableCells& devices);

// Fills function row k + 1 from the k-th element of DALI2_Functions_Rules and rule row
// k + 1 from the k-th element of DALI2_SetAccess_Rules (its column 1 keeping k + 1 as
// the row's file_row); a missing attribute leaves an empty cell, and a rule is
// unticked only by an Enable of exactly "N". Elements beyond
// the table's rows are ignored. A missing root or section reads as an empty section.
void Read_Dali2_Document(const pugi::xml_document& doc, Table& functions, Table& rules);

// A count of rows for each section of a DALI-2 document.
struct Dali2FileRows {
  int functions = 0;
  int rules = 0;
};

// The same into cells, each text a view of the attribute in `doc` (a missing one the
// empty text); the rows filled, those the tables have room for. With `rules_as_written`, the
// rule rows whose element holds the columns' attributes alone, in the columns' order.
Dali2FileRows Read_Dali2_Document(const pugi::xml_document& doc, TableCells& functions, TableCells& rules,
                                  std::bitset<kRuleRowCount>* rules_as_written = nullptr);

// The element children of each section of a DALI-2 document (every one a row for
// the readers), all of them, also those beyond the tables; 0 for a missing document,
// root or section.
Dali2FileRows Dali2_File_Rows(const pugi::xml_document* doc);

// Load the file and read it as above. A missing file is not an error and changes
// nothing; a file that cannot be parsed changes nothing and fails with the XML
// layer's text; so does a symbolic link that leads out of the project folder (or nowhere),
// as for the compiler, whose target would be shown and copied into the project at the
// next save. `kept`, when given, gets the loaded document (empty for a missing or broken
// file), for the rewrite.
Status Read_Device_File(const std::filesystem::path& path, Table& devices, xml::KeptDocument* kept = nullptr);
Status Read_Dali2_File(const std::filesystem::path& path, Table& functions, Table& rules,
                       xml::KeptDocument* kept = nullptr);

}  // namespace qm::dali
