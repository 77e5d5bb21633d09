#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/dali/dali_access.h"
#include "core/dali/dali_tables.h"
#include "core/dali/function_rules.h"
#include "core/dali/table_changes.h"
#include "core/i18n/language_file.h"
#include "core/i18n/ui_strings.h"

namespace qm::dali::test {

// The built-in English texts, which the tests' expected messages quote.
inline UiStrings Dali_Strings() {
  UiStrings strings;
  Init_Lang_Table(strings);
  return strings;
}

// Function table columns 1 to 7.
using FunctionRow = std::array<std::string_view, kFunctionColumnCount - 1>;
// Rule table columns 2 to 12; the Enable box is set apart.
using RuleRow = std::array<std::string_view, kRuleColumnCount - 2>;

inline void Set_Function_Row(Table& functions, int row, const FunctionRow& texts) {
  for (size_t i = 0; i < texts.size(); ++i) functions.Set_Text(row, static_cast<int>(i) + 1, std::string(texts[i]));
}

inline void Set_Rule_Row(Table& rules, int row, bool ticked, const RuleRow& texts) {
  rules.At(row, kRuleEnable).checked = ticked;
  for (size_t i = 0; i < texts.size(); ++i) rules.Set_Text(row, static_cast<int>(i) + kRuleDevSen, std::string(texts[i]));
}

// Every row of all three tables filled as the window would leave them (opening
// defaults first), with texts that a CSV file must quote: separators, quotes, line
// breaks, blanks at the ends and letters beyond ASCII in the mnemonics.
inline DaliTables Full_Tables(const UiStrings& strings) {
  DaliTables tables;
  Apply_Device_Names(tables.devices, strings);
  for (DaliPage page : {DaliPage::Devices, DaliPage::Rules, DaliPage::Functions}) {
    Reset_Rows(page, Table_Of(tables, page));
  }
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    tables.devices.Set_Text(row, kDevEnable, row % 2 ? "Y" : "N");
    tables.devices.Set_Text(row, kDevMinMax, row % 3 ? "N" : "Y");
    tables.devices.Set_Text(row, kDevRecall, std::string(kRecallLevels[static_cast<size_t>(row) % 3]));
  }
  const std::string marks[] = {"a,b", "say \"hi\"", "two\r\nlines", " padded ", "Gr\xC3\xBC\xC3\x9F", "x;y"};
  for (int row = 1; row <= kFunctionRowCount; ++row) {
    const auto at = [row](auto& list) { return std::string(list[static_cast<size_t>(row) % std::size(list)]); };
    Set_Function_Row(tables.functions, row,
                     {at(kFunctionNames), at(kConditionNames), row % 4 ? at(kEventNames) : "2,5",
                      std::string(Channel_Names()[static_cast<size_t>(row) % 81]), std::to_string(row % 256),
                      std::to_string((row + 1) % kFunctionRowCount), "fn " + std::to_string(row) + " " + at(marks)});
  }
  Compile_Function(tables);
  for (int row = 1; row <= kRuleRowCount; ++row) {
    const auto at = [row](auto& list) { return std::string(list[static_cast<size_t>(row) % std::size(list)]); };
    const bool sensor = row % 2 == 0;
    Set_Rule_Row(tables.rules, row, row % 5 != 0,
                 {sensor ? "Sensor" : "Device", sensor ? at(kSensorTypes) : at(kDeviceTypes),
                  std::to_string(row % 64), std::to_string(row % 32), std::to_string(row % 256),
                  std::to_string(row * 10), std::to_string(row * 100), tables.SelFunct[static_cast<size_t>(row) % 251],
                  std::to_string(row % 1441), at(kNumBytesItems), "rule " + std::to_string(row) + " " + at(marks)});
  }
  return tables;
}

inline const FunctionRow kValidFunction{"Dim Up", "No Condition", "5", "DALI Channel 0", "100", "0", "m"};
inline const RuleRow kValidRule{"Sensor", "Push Button", "0", "0", "0", "0", "0", "0 - None", "0", "1", "m"};

}  // namespace qm::dali::test
