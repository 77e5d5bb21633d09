/*
 * Checks the fixed lists of cell texts and the rule that decides where the used rows of a table
 * end.
 */
#include "core/dali/dali_tables.h"

#include <gtest/gtest.h>

namespace qm::dali {
namespace {

// The name must match in case and without blanks; any other text gives an empty list, not an
// error.
TEST(DaliTables, TypeListFollowsDevSenExactly) {
  EXPECT_EQ(Type_List("Sensor").size(), 7u);
  EXPECT_EQ(Type_List("Sensor").front(), "Generic Input");
  EXPECT_EQ(Type_List("Device").size(), 10u);
  EXPECT_EQ(Type_List("Device").back(), "Sequencer");
  EXPECT_TRUE(Type_List("sensor").empty());
  EXPECT_TRUE(Type_List(" Device").empty());
  EXPECT_TRUE(Type_List("").empty());
}

TEST(DaliTables, ChannelNamesRunFromChannelsToBroadcast) {
  const auto names = Channel_Names();
  ASSERT_EQ(names.size(), 81u);
  EXPECT_EQ(names[0], "DALI Channel 0");
  EXPECT_EQ(names[63], "DALI Channel 63");
  // Channels count from 0 and groups from 1, so group g stands at index 63 + g: group 16 is 79,
  // and broadcast follows at 80.
  EXPECT_EQ(names[64], "DALI Group 1");
  EXPECT_EQ(names[79], "DALI Group 16");
  EXPECT_EQ(names[80], "DALI Broadcast");
  // Equal data pointers show that both calls hand out the same storage.
  EXPECT_EQ(Fixed_List_Items(CellList::ChannelNames).data(), names.data());
  EXPECT_TRUE(Fixed_List_Items(CellList::FunctionChoices).empty());
}

TEST(DaliTables, RowsInUseEndAtTheFirstBlankKeyCell) {
  Table functions(kFunctionColumns, kFunctionRowCount);
  EXPECT_EQ(Rows_In_Use(functions, kFunFunction), 0);
  functions.Set_Text(1, kFunFunction, "Dim Up");
  functions.Set_Text(2, kFunFunction, "Toggle");
  // A blank and a tab count as empty, so the filled row 4 is not counted.
  functions.Set_Text(3, kFunFunction, " \t");
  functions.Set_Text(4, kFunFunction, "Toggle");
  EXPECT_EQ(Rows_In_Use(functions, kFunFunction), 2);
  for (int row = 1; row <= kFunctionRowCount; ++row) functions.Set_Text(row, kFunFunction, "Set Out");
  EXPECT_EQ(Rows_In_Use(functions, kFunFunction), kFunctionRowCount);
}

}  // namespace
}  // namespace qm::dali
