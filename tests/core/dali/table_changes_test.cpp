/*
 * Edits three tables at once, takes one TableChange between the two states, and shows that
 * applying it backwards and forwards restores each state completely, including a tick and a
 * read-only flag.
 */
#include "core/dali/table_changes.h"

#include <gtest/gtest.h>

#include "core/dali/dali_test_support.h"
#include "core/dali/row_editing.h"

namespace qm::dali {
namespace {

TEST(TableChanges, AChangeAcrossTablesIsUndoneAndRedoneWhole) {
  const DaliTables original = test::Full_Tables(test::Dali_Strings());
  DaliTables edited = original;
  Delete_Row(edited.functions, 2);
  edited.rules.At(7, kRuleEnable).checked = !edited.rules.At(7, kRuleEnable).checked;
  edited.devices.At(1, kDevRecall).read_only = true;

  const TableChange change = Differences(original, edited);
  EXPECT_EQ(Changed_Rows(change, DaliPage::Rules), std::vector<int>{7});
  EXPECT_EQ(Changed_Rows(change, DaliPage::Devices), std::vector<int>{1});
  // Deleting row 2 can alter the rows below it as well, so only the first changed row is pinned.
  EXPECT_EQ(Changed_Rows(change, DaliPage::Functions).front(), 2);

  DaliTables tables = edited;
  Apply_Before(change, tables);
  EXPECT_TRUE(Differences(original, tables).Empty());
  Apply_After(change, tables);
  EXPECT_TRUE(Differences(edited, tables).Empty());
  EXPECT_TRUE(Differences(original, original).Empty());
}

}  // namespace
}  // namespace qm::dali
