#include "core/dali/dali_access.h"

#include <gtest/gtest.h>

#include "core/dali/dali_test_support.h"
#include "support/temp_workspace.h"

namespace qm::dali {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "dali";

// A workspace with an active project whose DALI files do not exist yet.
class DaliAccessTest : public ::testing::Test {
 protected:
  DaliAccessTest() { std::filesystem::create_directories(project_dir_); }

  Status Open(DaliTables& tables) { return Open_Dali_Tables(tables, device_file_, dali2_file_, strings_); }
  Status Save() { return Save_Dali_Tables(tables_, device_file_, dali2_file_); }

  void Use_Fixture(const char* name, const std::filesystem::path& as) {
    std::filesystem::copy_file(kData / name, as, std::filesystem::copy_options::overwrite_existing);
  }

  qm::test::TempWorkspace workspace_;
  UiStrings strings_ = test::Dali_Strings();
  std::filesystem::path project_dir_ = workspace_.Root() / "PROJECTS" / "Hall";
  std::filesystem::path device_file_ = project_dir_ / "DALI_Access.xml";
  std::filesystem::path dali2_file_ = project_dir_ / "DALI2_Access.xml";
  DaliTables tables_;
};

TEST_F(DaliAccessTest, ANewProjectOpensOnDefaults) {
  // Leftovers of an earlier showing are all replaced.
  tables_.devices.Set_Text(5, kDevEnable, "Y");
  tables_.rules.Set_Text(9, kRuleDevSen, "Device");
  tables_.rules.At(9, kRuleEnable).checked = false;
  tables_.rules.At(9, kRuleType).read_only = true;
  tables_.functions.Set_Text(3, kFunFunction, "Toggle");
  tables_.Do_Copy = true;
  tables_.Do_Copy_Fun = true;

  ASSERT_TRUE(Open(tables_));
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    EXPECT_EQ(tables_.devices.Text(row, kDevName), "DALI ID Device " + std::to_string(row - 1));
    EXPECT_TRUE(tables_.devices.At(row, kDevName).read_only);
    EXPECT_EQ(tables_.devices.Text(row, kDevEnable), "N");
    EXPECT_EQ(tables_.devices.Text(row, kDevMinMax), "N");
    EXPECT_EQ(tables_.devices.Text(row, kDevRecall), "None");
  }
  for (int row = 1; row <= kRuleRowCount; ++row) {
    EXPECT_EQ(tables_.rules.Text(row, kRuleNumber), std::to_string(row));
    EXPECT_TRUE(tables_.rules.At(row, kRuleEnable).checked);
    for (int column = kRuleDevSen; column < kRuleColumnCount; ++column) {
      EXPECT_EQ(tables_.rules.Text(row, column), "");
      EXPECT_FALSE(tables_.rules.At(row, column).read_only);
    }
  }
  EXPECT_EQ(Rows_In_Use(tables_.functions, kFunFunction), 0);
  EXPECT_EQ(tables_.functions.Text(kFunctionRowCount, kFunNumber), "250");
  ASSERT_EQ(tables_.SelFunct.size(), 251u);
  EXPECT_EQ(tables_.SelFunct[250], "250 - ");
  EXPECT_FALSE(tables_.Do_Copy);
  EXPECT_TRUE(tables_.Do_Copy_Fun);  // a function row copied before still pastes
}

TEST_F(DaliAccessTest, OpeningReadsBothFilesAndRebuildsTheChoices) {
  Use_Fixture("DALI_Access_written_by_window.xml", device_file_);
  Use_Fixture("DALI2_Access_written_by_window.xml", dali2_file_);
  ASSERT_TRUE(Open(tables_));
  EXPECT_EQ(tables_.devices.Text(64, kDevEnable), "Y");
  EXPECT_EQ(tables_.rules.Text(1, kRuleFunction), "1 - Hall & stairs");
  EXPECT_TRUE(tables_.rules.At(3, kRuleEnable).checked);
  EXPECT_EQ(tables_.SelFunct[1], "1 - Hall & stairs");
  EXPECT_EQ(tables_.SelFunct[4], "4 - ");
}

TEST_F(DaliAccessTest, ABrokenFileIsReportedAndTheOtherStillRead) {
  Use_Fixture("DALI_Access_not_well_formed.xml", device_file_);
  Use_Fixture("DALI2_Access_written_by_window.xml", dali2_file_);
  const Status status = Open(tables_);
  ASSERT_FALSE(status);
  EXPECT_NE(status.message().find("DALI_Access.xml"), std::string::npos) << status.message();
  EXPECT_EQ(tables_.devices.Text(1, kDevEnable), "N");
  EXPECT_EQ(tables_.functions.Text(3, kFunFunction), "Toggle");
  EXPECT_EQ(tables_.SelFunct.size(), 251u);
}

TEST_F(DaliAccessTest, SavedTablesReopenAsSavedUpToTheFirstGap) {
  ASSERT_TRUE(Open(tables_));
  Set_Device_Column(tables_.devices, kDevEnable, kYes);
  Set_Device_Column(tables_.devices, kDevRecall, kRecallMinMax);
  for (const int row : {1, 2, 3, 5}) test::Set_Function_Row(tables_.functions, row, test::kValidFunction);
  test::Set_Rule_Row(tables_.rules, 1, false, test::kValidRule);
  test::Set_Rule_Row(tables_.rules, 3, true, test::kValidRule);
  ASSERT_TRUE(Save());

  DaliTables reopened;
  ASSERT_TRUE(Open(reopened));
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    EXPECT_EQ(reopened.devices.Text(row, kDevEnable), "Y");
    EXPECT_EQ(reopened.devices.Text(row, kDevRecall), kRecallMinMax);
  }
  EXPECT_EQ(reopened.functions.Text(3, kFunMnemonic), "m");
  EXPECT_EQ(reopened.functions.Text(5, kFunFunction), "");
  EXPECT_FALSE(reopened.rules.At(1, kRuleEnable).checked);
  EXPECT_EQ(reopened.rules.Text(1, kRuleType), "Push Button");
  EXPECT_EQ(reopened.rules.Text(3, kRuleDevSen), "");
}

TEST_F(DaliAccessTest, DeviceNamesFollowTheLanguage) {
  ASSERT_TRUE(Open(tables_));
  tables_.devices.Set_Text(1, kDevEnable, "Y");
  strings_.Set(610, "Dispositivo DALI 0");
  Apply_Device_Names(tables_.devices, strings_);
  EXPECT_EQ(tables_.devices.Text(1, kDevName), "Dispositivo DALI 0");
  EXPECT_EQ(tables_.devices.Text(1, kDevEnable), "Y");
}

TEST_F(DaliAccessTest, SavingWithoutAProjectFolderFails) {
  device_file_ = workspace_.Root() / "gone" / "DALI_Access.xml";
  ASSERT_TRUE(Open(tables_));
  EXPECT_FALSE(Save());
  EXPECT_FALSE(std::filesystem::exists(dali2_file_));  // stops at the first failure
}

}  // namespace
}  // namespace qm::dali
