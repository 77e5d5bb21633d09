/*
 * Checks two helpers for the function table: one sets a row's condition to suit a picked event,
 * the other builds the list of texts by which a function is chosen.
 */
#include "core/dali/function_rules.h"

#include <gtest/gtest.h>

#include "core/dali/dali_test_support.h"

namespace qm::dali {
namespace {

TEST(FunctionRules, PickingAnEventSetsTheConditionItNeeds) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Short Press", "When Equal to Value"}, {"Button Stuck", "When Equal to Value"},
      {"Vacant", "NAND Logic with Value"},    {"No Movement", "NAND Logic with Value"},
      {"Still Vacant", "AND Logic with Value"}, {"Movement Sensor", "AND Logic with Value"},
      {"12", "OR Logic with Value"},           {"", "OR Logic with Value"},
  };
  // A typed number such as "12" or an empty event leaves the condition as it was. Row 3 is checked
  // to show that only the given row changes.
  for (const auto& [event, condition] : cases) {
    Table functions(kFunctionColumns, kFunctionRowCount);
    functions.Set_Text(4, kFunCondition, "OR Logic with Value");
    SetConditionOnEvent(functions, event, 4);
    EXPECT_EQ(functions.Text(4, kFunCondition), condition) << event;
    EXPECT_EQ(functions.Text(3, kFunCondition), "") << event;
  }
}

TEST(FunctionRules, ChoicesListEveryRowByNumberAndMnemonic) {
  DaliTables tables;
  // The old entry must vanish: the list is rebuilt, not added to.
  tables.SelFunct = {"stale"};
  Compile_Function(tables);
  // "0 - None" plus 250 rows. The index equals the row number, and rows without a mnemonic are
  // listed too.
  ASSERT_EQ(tables.SelFunct.size(), 251u);
  EXPECT_EQ(tables.SelFunct.front(), "0 - None");
  EXPECT_EQ(tables.SelFunct[5], "5 - ");
  EXPECT_EQ(tables.SelFunct.back(), "250 - ");

  tables.functions.Set_Text(2, kFunMnemonic, " Hall lights");
  Compile_Function(tables);
  ASSERT_EQ(tables.SelFunct.size(), 251u);
  // The second blank belongs to the mnemonic, which is appended untrimmed.
  EXPECT_EQ(tables.SelFunct[2], "2 -  Hall lights");
}

}  // namespace
}  // namespace qm::dali
