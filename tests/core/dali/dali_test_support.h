#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/dali/dali_tables.h"
#include "core/i18n/ui_strings.h"

namespace qm::dali::test {

// The English texts that the DALI Access window's checks and row commands show;
// set here so that the tests state the exact messages they expect.
inline UiStrings Dali_Strings() {
  static const std::pair<int, const char*> kTexts[] = {
      {900, "Row Already used. Do you want to overwrite the values?"},
      {901, "Error in the Copy values!!! Copy a valid row before Paste it"},
      {902, "Error!!! Copy a valid row before Paste it"},
      {2529, "Set Access - Error Row %d!! The Type selected is not compatible with the Device"},
      {2530, "Set Access - Error Row %d!! The Type selected is not compatible with the Sensor"},
      {2531, "Set Access - Error Row %d!! Channel Number Must be Between 0 and 63"},
      {2532, "Set Access - Error Row %d!! Instance Must be Between 0 and 255"},
      {2533, "Set Access - Error Row %d!! Time Send Must be Between 0 and 100000000 milliseconds"},
      {2534, "Set Access - Error Row %d!! TimeOut Must be Between 0 and 100000000 milliseconds"},
      {2535, "Set Access - Error Row %d!! Position Must be Between 0 and %d"},
      {2536, "Set Access - Error Row %d!! Command Must be Between 0 and 255"},
      {2550, "Functions - Error Row %d!! Condition cannot be empty"},
      {2551, "Functions - Error Row %d!! Value must be a valid float value"},
      {2552, "Functions - Error Row %d!! Next Function must be between 0 and %d"},
      {2553, "Set Access - Error Row %d!! Function Must be between 0 and %d"},
      {2564, "Function - Error Row %d!! Condition for this Event / Value must be \"When Equal to Value\""},
      {2565, "Function - Error Row %d!! Condition for this Event / Value must be \"NAND Logic with Value\""},
      {2566, "Function - Error Row %d!! Condition for this Event / Value must be \"AND Logic with Value\""},
  };
  UiStrings strings;
  for (const auto& [index, text] : kTexts) strings.Set(index, text);
  for (int device = 0; device < kDeviceRowCount; ++device) {
    strings.Set(kDeviceNameText + 1 + device, "DALI ID Device " + std::to_string(device));
  }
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

inline const FunctionRow kValidFunction{"Dim Up", "No Condition", "5", "DALI Channel 0", "100", "0", "m"};
inline const RuleRow kValidRule{"Sensor", "Push Button", "0", "0", "0", "0", "0", "0 - None", "0", "1", "m"};

}  // namespace qm::dali::test
