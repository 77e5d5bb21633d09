#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/dali/dali_tables.h"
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

inline const FunctionRow kValidFunction{"Dim Up", "No Condition", "5", "DALI Channel 0", "100", "0", "m"};
inline const RuleRow kValidRule{"Sensor", "Push Button", "0", "0", "0", "0", "0", "0 - None", "0", "1", "m"};

}  // namespace qm::dali::test
