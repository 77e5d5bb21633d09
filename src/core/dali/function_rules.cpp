/*
 * Derives two things from the function table: a row's Condition from the event chosen for it, and
 * the list of function choices, rebuilt whole from the rows' mnemonics.
 */
#include "core/dali/function_rules.h"

#include "core/base/number_text.h"

namespace qm::dali {

void SetConditionOnEvent(Table& functions, std::string_view event, int row) {
  if (!functions.Has_Row(row)) return;
  const std::string_view condition = Required_Condition(Event_Class(event));
  if (!condition.empty()) functions.Set_Text(row, kFunCondition, std::string(condition));
}

void Compile_Function(DaliTables& tables) {
  const Table& functions = tables.functions;
  std::vector<std::string>& choices = tables.SelFunct;
  choices.clear();
  choices.reserve(static_cast<size_t>(functions.Row_Count()) + 1);
  // The no-function choice takes index 0, so that function row k stands at index k.
  choices.emplace_back(kNoFunctionChoice);
  for (int row = 1; row <= functions.Row_Count(); ++row) {
    choices.push_back(text::Whole_Text(row) + " - " + functions.Text(row, kFunMnemonic));
  }
}

}  // namespace qm::dali
