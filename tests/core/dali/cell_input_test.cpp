#include "core/dali/cell_input.h"

#include <gtest/gtest.h>

#include "core/dali/dali_test_support.h"

namespace qm::dali {
namespace {

struct InputCase {
  DaliPage page;
  int column;
  std::string_view dev_sen;  // the row's Dev/Sen cell (rule table only)
  std::string_view text;
  std::optional<std::string_view> stored;  // the cell text; nothing when refused
  bool checked = false;                    // for the rule table's Enable box
};

class CellInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(CellInputTest, TakesWhatTheColumnsEditorTakes) {
  const InputCase& c = GetParam();
  DaliTables tables = test::Full_Tables(test::Dali_Strings());
  Table& table = Table_Of(tables, c.page);
  if (c.page == DaliPage::Rules) table.Set_Text(3, kRuleDevSen, std::string(c.dev_sen));
  const Cell before = table.At(3, c.column);
  const bool taken = Take_Cell_Text(table, 3, c.column, c.text, tables.SelFunct);
  ASSERT_EQ(taken, c.stored.has_value()) << c.text;
  const Cell& cell = table.At(3, c.column);
  if (!taken) {
    EXPECT_EQ(cell.text, before.text) << "a refused text leaves the cell as it was";
    EXPECT_EQ(cell.checked, before.checked);
    return;
  }
  EXPECT_EQ(cell.text, *c.stored);
  if (table.Is_Check_Box(c.column)) {
    EXPECT_EQ(cell.checked, c.checked);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, CellInputTest,
    ::testing::Values(
        // check boxes, plain and bound to a text
        InputCase{DaliPage::Rules, kRuleEnable, "", " true ", "", true},
        InputCase{DaliPage::Rules, kRuleEnable, "", "0", "", false},
        InputCase{DaliPage::Rules, kRuleEnable, "", "n", "", false},
        InputCase{DaliPage::Rules, kRuleEnable, "", "yes", std::nullopt},
        InputCase{DaliPage::Devices, kDevEnable, "", "1", "Y"}, InputCase{DaliPage::Devices, kDevMinMax, "", "FALSE", "N"},
        // lists: an item in any letter case, outer blanks dropped, spelled as listed; blank empties
        InputCase{DaliPage::Devices, kDevRecall, "", " recall min-max level for switch", "Recall Min-Max Level for Switch"},
        InputCase{DaliPage::Devices, kDevRecall, "", "Recall", std::nullopt},
        InputCase{DaliPage::Rules, kRuleDevSen, "", "SENSOR", "Sensor"}, InputCase{DaliPage::Rules, kRuleDevSen, "", "  ", ""},
        InputCase{DaliPage::Rules, kRuleType, "Device", "dimmer", "Dimmer"},
        InputCase{DaliPage::Rules, kRuleType, "Sensor", "Dimmer", std::nullopt},
        InputCase{DaliPage::Rules, kRuleType, "", "Dimmer", std::nullopt},
        InputCase{DaliPage::Rules, kRuleNumBytes, "", "3", std::nullopt},
        InputCase{DaliPage::Functions, kFunChannel, "", "dali group 16", "DALI Group 16"},
        // a list that also takes typed text
        InputCase{DaliPage::Functions, kFunValue, "", "short press", "Short Press"},
        InputCase{DaliPage::Functions, kFunValue, "", " 2,5", " 2,5"},
        // function choices: a number alone becomes the choice, a number with a mnemonic stands
        InputCase{DaliPage::Rules, kRuleFunction, "", "7", "7 - fn 7 say \"hi\""},
        InputCase{DaliPage::Rules, kRuleFunction, "", "0", "0 - None"},
        InputCase{DaliPage::Rules, kRuleFunction, "", "7 - old name", "7 - old name"},
        InputCase{DaliPage::Rules, kRuleFunction, "", "5 - ", "5 - "},
        InputCase{DaliPage::Rules, kRuleFunction, "", "5 -x", std::nullopt},
        InputCase{DaliPage::Rules, kRuleFunction, "", "251", std::nullopt},
        InputCase{DaliPage::Rules, kRuleFunction, "", "seven", std::nullopt},
        // text columns keep every byte; fixed columns take nothing
        InputCase{DaliPage::Rules, kRuleMnemonic, "", " a\tb ", " a\tb "},
        // ... but none that the project files cannot hold: where the text would be stored,
        // a control character, U+FFFE or U+FFFF refuses it; DEL, U+FFFD and an emoji are held
        InputCase{DaliPage::Rules, kRuleMnemonic, "", "bell\x07", std::nullopt},
        InputCase{DaliPage::Functions, kFunMnemonic, "", "\xEF\xBF\xBF", std::nullopt},
        InputCase{DaliPage::Functions, kFunValue, "", "2,5\x1B", std::nullopt},
        InputCase{DaliPage::Rules, kRuleFunction, "", "7 - a\x01", std::nullopt},
        InputCase{DaliPage::Rules, kRuleMnemonic, "", "\x7F\xEF\xBF\xBD\xF0\x9F\x92\xA1", "\x7F\xEF\xBF\xBD\xF0\x9F\x92\xA1"},
        InputCase{DaliPage::Rules, kRuleDevSen, "", "Sensor\x07", "Sensor"},
        InputCase{DaliPage::Rules, kRuleNumber, "", "9", std::nullopt},
        InputCase{DaliPage::Devices, kDevName, "", "DALI ID Device 2", std::nullopt}));

TEST(CellInput, ReadOnlyCellTakesNothingAndCheckBoxesGoOutAsYesNo) {
  DaliTables tables = test::Full_Tables(test::Dali_Strings());
  tables.rules.At(4, kRuleMnemonic).read_only = true;
  EXPECT_FALSE(Take_Cell_Text(tables.rules, 4, kRuleMnemonic, "x", tables.SelFunct));
  tables.rules.At(4, kRuleEnable).checked = false;
  EXPECT_EQ(Cell_Text_Out(tables.rules, 4, kRuleEnable), "N");
  EXPECT_EQ(Cell_Text_Out(tables.rules, 4, kRuleDevSen), "Sensor");
}

}  // namespace
}  // namespace qm::dali
