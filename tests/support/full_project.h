/*
 * Builds a large project in memory and saves it to disk. Full_Tables derives the cell values from
 * the row number alone, without randomness, so each call gives the same tables. Write_Full_Project
 * takes those tables, adds default ParGen values and writes the files one after another.
 */
#pragma once

#include <filesystem>
#include <string>

#include "core/comm/par_gen_file.h"
#include "core/dali/dali_files.h"
#include "core/dali/dali_tables.h"

namespace qm::test {

// A project with every table full and varied: 64 enabled devices, 250 function rules over
// every function, channel and group, in chains of five (every tenth chain loops back to its
// start), and 256 enabled rules of both kinds pointing at them.
inline dali::DaliTables Full_Tables() {
  using namespace dali;
  DaliTables tables;
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    tables.devices.Set_Text(row, kDevEnable, std::string(kYes));
    tables.devices.Set_Text(row, kDevMinMax, std::string(row % 2 == 0 ? kYes : kNo));
    // The remainder runs through 0, 1 and 2, so kRecallLevels needs at least three entries; row 4
    // takes entry 1.
    tables.devices.Set_Text(row, kDevRecall, std::string(kRecallLevels[static_cast<std::size_t>(row) % 3]));
  }
  const auto channels = Channel_Names();
  for (int row = 1; row <= kFunctionRowCount; ++row) {
    const bool chain_end = row % 5 == 0;
    // Rows 1 to 4 lead to 2 to 5, and row 5 ends its chain with "0"; row 50 goes back to 46
    // instead, closing a loop.
    const std::string next = !chain_end ? std::to_string(row + 1) : (row % 50 == 0 ? std::to_string(row - 4) : "0");
    // The order here must follow the column constants from kFunFunction on, as the loop below
    // picks each text by its column's offset.
    const std::string texts[] = {std::string(kFunctionNames[static_cast<std::size_t>(row) % kFunctionNames.size()]),
                                 "When Equal to Value",
                                 std::string(kEventNames[static_cast<std::size_t>(row) % 9]),
                                 std::string(channels[static_cast<std::size_t>(row) % channels.size()]),
                                 std::to_string(row % 255),
                                 next,
                                 "Function " + std::to_string(row)};
    for (int column = kFunFunction; column < kFunctionColumnCount; ++column) {
      tables.functions.Set_Text(row, column, texts[column - kFunFunction]);
    }
  }
  for (int row = 1; row <= kRuleRowCount; ++row) {
    const bool sensor = row % 4 != 0;
    // Picks the first row of a chain: rule 1 gives 1, rule 2 gives 6, rule 50 gives 246, and rule
    // 51 starts again at 1. The text built from it repeats that function row's own "Function 6"
    // style label.
    const int function = 1 + 5 * ((row - 1) % 50);
    const std::string texts[] = {std::string(sensor ? kSensor : kDevice),
                                 std::string(sensor ? kSensorTypes[static_cast<std::size_t>(row) % kSensorTypes.size()]
                                                    : kDeviceTypes[static_cast<std::size_t>(row) % kDeviceTypes.size()]),
                                 std::to_string(row % 64),
                                 std::to_string(row % 4),
                                 "0",
                                 "100",
                                 "2000",
                                 std::to_string(function) + " - Function " + std::to_string(function),
                                 std::to_string(row),
                                 "1",
                                 "Input " + std::to_string(row)};
    // The enable cell holds a check mark, not text, so it is set apart from the loop.
    tables.rules.At(row, kRuleEnable).checked = true;
    for (int column = kRuleDevSen; column < kRuleColumnCount; ++column) {
      tables.rules.Set_Text(row, column, texts[column - kRuleDevSen]);
    }
  }
  return tables;
}

// Writes the full project's three files into `dir` (with its bin folder); false on failure.
inline bool Write_Full_Project(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "bin");
  const dali::DaliTables tables = Full_Tables();
  // Stops at the first failed write, leaving the later files unwritten.
  return Write_ParGen_File(ParGenValues(), dir / kParGenFileName) &&
         dali::Write_Device_File(tables.devices, dir / "DALI_Access.xml") &&
         dali::Write_Dali2_File(tables.functions, tables.rules, dir / "DALI2_Access.xml");
}

}  // namespace qm::test
