/*
 * Fills small tables, runs the gap check and then the consistency check over them, and compares
 * the complete list of messages. Since the whole list is compared in most tests, each fixture has
 * to keep the other checks quiet: rules differ in position and instance, and devices are enabled
 * where a device rule needs one. The helpers start from a valid row and overwrite just the cells
 * under test. Row numbers start at 1 throughout, as they do in the messages.
 */
#include "core/dali/table_consistency.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dali/dali_test_support.h"

namespace qm::dali {
namespace {

using test::kValidFunction;
using test::kValidRule;

// Function rows with the given Next Functions, row k holding next[k - 1].
void Set_Chain(Table& functions, const std::vector<const char*>& next) {
  // Row arrays start at the first text column, hence the column minus 1, while table rows count
  // from 1, hence i + 1. With {"4", "3"}, row 1 leads to 4 and row 2 to 3.
  for (size_t i = 0; i < next.size(); ++i) {
    test::FunctionRow row = kValidFunction;
    row[kFunNextFunction - 1] = next[i];
    test::Set_Function_Row(functions, static_cast<int>(i) + 1, row);
  }
}

void Add_Rule_To(DaliTables& tables, int rule, const char* function) {
  test::RuleRow row = kValidRule;
  // A rule row array begins at Dev/Sen, so a column's index is its distance from kRuleDevSen. The
  // Enable tick lies before that column and is passed to Set_Rule_Row separately, here as ticked.
  row[kRuleFunction - kRuleDevSen] = function;
  test::Set_Rule_Row(tables.rules, rule, true, row);
}

std::vector<std::string> Messages(const DaliTables& tables) {
  CheckProblems problems;
  // Both checks append to the same list, so gap errors come before consistency warnings in what
  // the tests expect.
  Check_Gaps(tables, test::Dali_Strings(), problems);
  Check_Consistency(tables, test::Dali_Strings(), problems);
  std::vector<std::string> messages;
  for (const CheckFailure& problem : problems) messages.push_back(problem.message);
  return messages;
}

// Rows 1 and 4 lead into the loop of 2 and 3 without being part of it, so they are not listed. The
// walk from row 1 enters at row 2 and must not report the same loop again from row 3. Every
// function is reached, which keeps the unreached warning out of the list.
TEST(TableConsistency, LoopsNamedOnceFromTheirLowestRow) {
  auto tables = std::make_unique<DaliTables>();
  // 1 -> 4 -> 2 -> 3 -> 2, and 5 -> 5; a rule reaches 1 and 5.
  Set_Chain(tables->functions, {"4", "3", "2", "2", "5"});
  Add_Rule_To(*tables, 1, "1 - m");
  Add_Rule_To(*tables, 2, "5 - m");
  // Both rules come from the same valid row, so without these two changes the checks for repeated
  // rules and overlapping data could add warnings of their own.
  tables->rules.Set_Text(2, kRuleChNumber, "1");  // not the same object as rule 1
  tables->rules.Set_Text(2, kRulePosition, "1");  // nor the same data
  EXPECT_EQ(Messages(*tables), (std::vector<std::string>{
                                   "Functions - Warning Row 2!! The Next Function chain loops through the rows 2, 3",
                                   "Functions - Warning Row 5!! The Next Function chain loops through the rows 5",
                               }));
}

TEST(TableConsistency, ReachedThroughChainsFromTickedRulesOnly) {
  auto tables = std::make_unique<DaliTables>();
  // Row 1 leads to 2, where 0 ends the chain, so rule 1 reaches rows 1 and 2 and leaves 3 and 4
  // unreached.
  Set_Chain(tables->functions, {"2", "0", "0", "9"});  // 9 is past the table: the chain ends
  Add_Rule_To(*tables, 1, "1 - m");
  Add_Rule_To(*tables, 2, " 4 - m");
  tables->rules.At(2, kRuleEnable).checked = false;  // an unticked rule reaches nothing
  EXPECT_EQ(Messages(*tables), (std::vector<std::string>{
                                   "Functions - Warning Row 3!! No rule and no Next Function reaches this function",
                                   "Functions - Warning Row 4!! No rule and no Next Function reaches this function",
                               }));
}

TEST(TableConsistency, GapOnlyWhereTextFollows) {
  auto tables = std::make_unique<DaliTables>();
  // A rule calling function 0 reaches no function, so the empty function table gives no message.
  Add_Rule_To(*tables, 1, "0 - None");
  // The ticked Enable boxes of the empty rows below hold nothing.
  for (int row = 2; row <= kRuleRowCount; ++row) tables->rules.At(row, kRuleEnable).checked = true;
  EXPECT_TRUE(Messages(*tables).empty());
  // A cell holding just a space counts as empty, even in the last row; real text there turns row 2
  // into a gap. The error names the first row without a key, not the row that holds the late text.
  tables->rules.Set_Text(kRuleRowCount, kRuleMnemonic, " ");
  EXPECT_TRUE(Messages(*tables).empty());
  tables->rules.Set_Text(kRuleRowCount, kRuleMnemonic, "late");
  EXPECT_EQ(Messages(*tables), (std::vector<std::string>{"Set Access - Error Row 2!! Dev/Sen is empty but rows after "
                                                         "it are filled: those rows would be neither saved nor compiled"}));
}

// The gap names what it is: a row with cells but no key cell, or an empty row before filled ones.
TEST(TableConsistency, TheGapTellsARowWithoutItsKeyFromAnEmptyRow) {
  auto tables = std::make_unique<DaliTables>();
  test::Set_Function_Row(tables->functions, 1, kValidFunction);
  tables->functions.Set_Text(2, kFunMnemonic, "no function");  // the last row, without its Function
  Add_Rule_To(*tables, 1, "1 - m");
  tables->rules.Set_Text(3, kRuleMnemonic, "after an empty row");
  std::vector<std::string> messages = Messages(*tables);
  // Later consistency warnings are cut off, as only the two gap errors matter here. Were there
  // fewer than two messages, resize would pad with empty strings and the comparison would still
  // fail.
  messages.resize(2);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Functions - Error Row 2!! Function is empty but the row holds other cells: the row would "
                          "be neither saved nor compiled",
                          "Set Access - Error Row 2!! Dev/Sen is empty but rows after it are filled: those rows "
                          "would be neither saved nor compiled"}));
  tables->rules.Set_Text(2, kRuleType, "Dimmer");  // now row 2 itself holds a cell
  // Index 1 is the rule table's gap, because the function table's gap is still reported first. Row
  // 3 is still filled as well, so this shows that a row's own cells take precedence over filled
  // rows after it.
  EXPECT_EQ(Messages(*tables)[1], "Set Access - Error Row 2!! Dev/Sen is empty but the row holds other cells: the "
                                  "row would be neither saved nor compiled");
}

TEST(TableConsistency, EventsAndDevicesOfTheRuleType) {
  auto tables = std::make_unique<DaliTables>();
  test::FunctionRow occupancy = kValidFunction;
  occupancy[kFunCondition - 1] = "AND Logic with Value";
  occupancy[kFunValue - 1] = "Occupied";
  test::Set_Function_Row(tables->functions, 1, occupancy);
  test::RuleRow sensor = kValidRule;
  // The leading space and lower case must not hide that this type sends occupancy events: rule 1
  // calls the same function as rule 2 and gets no warning.
  sensor[kRuleType - kRuleDevSen] = " occupancy sensor";
  sensor[kRuleFunction - kRuleDevSen] = "1 - m";
  test::Set_Rule_Row(tables->rules, 1, true, sensor);
  test::RuleRow device = sensor;
  device[kRuleDevSen - kRuleDevSen] = "Device";
  device[kRuleType - kRuleDevSen] = "Led Lamp";
  device[kRuleChNumber - kRuleDevSen] = "7";
  device[kRulePosition - kRuleDevSen] = "1";
  test::Set_Rule_Row(tables->rules, 2, true, device);
  // With every device disabled, the sensor rule in row 1 still gives no device warning; only the
  // Device rule is checked against the device table.
  for (int row = 1; row <= kDeviceRowCount; ++row) tables->devices.Set_Text(row, kDevEnable, "N");
  EXPECT_EQ(Messages(*tables),
            (std::vector<std::string>{
                "Set Access - Warning Row 2!! Function 1 waits for an occupancy event, which this Type cannot send",
                "Set Access - Warning Row 2!! The device on channel 7 is not enabled in the device table",
            }));
  // Channels count from 0 and device rows from 1, so channel 7 is row 8. Enabling it removes the
  // device warning and leaves the one about the event.
  tables->devices.Set_Text(8, kDevEnable, "Y");
  EXPECT_EQ(Messages(*tables).size(), 1U);
}

// Data bytes from Position: two for a sensor of two bytes, one for anything else;
// an unticked rule overlaps nothing.
TEST(TableConsistency, EnabledRulesWhoseDataOverlapAreNamedWithTheFirstRowOfThatData) {
  auto tables = std::make_unique<DaliTables>();
  const auto rule = [&](int row, const char* dev_sen, const char* position, const char* bytes, bool ticked = true) {
    test::RuleRow texts = kValidRule;
    texts[kRuleDevSen - kRuleDevSen] = dev_sen;
    texts[kRuleType - kRuleDevSen] = std::string_view(dev_sen) == "Sensor" ? "Push Button" : "Led Lamp";
    texts[kRulePosition - kRuleDevSen] = position;
    texts[kRuleNumBytes - kRuleDevSen] = bytes;
    test::Set_Rule_Row(tables->rules, row, ticked, texts);
    // A different instance in each row keeps the rules from also being reported as repeats.
    tables->rules.Set_Text(row, kRuleInstance, std::to_string(row));
  };
  for (int row = 1; row <= kDeviceRowCount; ++row) tables->devices.Set_Text(row, kDevEnable, "Y");
  rule(1, "Sensor", "10", "2");   // 10 and 11
  rule(2, "Sensor", "11", "1");   // 11: overlaps row 1
  rule(3, "Device", "12", "2");   // a device takes one byte: 12
  rule(4, "Sensor", "13", "2");   // 13 and 14
  // Position 12 is the byte row 3 uses, so this rule would be reported if it were ticked.
  rule(5, "Sensor", "12", "1", false);
  // The spaces around the number are ignored, and the message prints the position without them.
  rule(6, "Sensor", " 14 ", "1");  // 14: overlaps row 4
  EXPECT_EQ(Messages(*tables),
            (std::vector<std::string>{
                "Set Access - Warning Row 2!! Its data (Position 11) overlaps the data of row 1: both enabled rules "
                "use the same data index",
                "Set Access - Warning Row 6!! Its data (Position 14) overlaps the data of row 4: both enabled rules "
                "use the same data index",
            }));
}

// Same Dev/Sen, Type, channel, instance and command: each repeat names the first ticked
// rule of that key, among many other keys; one cell of the key apart is another rule.
TEST(TableConsistency, RepeatedRulesNameTheFirstTickedRuleOfTheirKey) {
  auto tables = std::make_unique<DaliTables>();
  struct Rule {
    const char* dev_sen;
    const char* type;
    std::string channel, instance, command;
    bool ticked = true;
  };
  // Writes one rule whose position equals its row number, so that a repeated key is the only thing
  // left to report.
  const auto set = [&](int row, const Rule& rule) {
    test::RuleRow texts = kValidRule;
    texts[kRuleDevSen - kRuleDevSen] = rule.dev_sen;
    texts[kRuleType - kRuleDevSen] = rule.type;
    texts[kRuleChNumber - kRuleDevSen] = rule.channel;
    texts[kRuleInstance - kRuleDevSen] = rule.instance;
    texts[kRuleCommand - kRuleDevSen] = rule.command;
    const std::string position = std::to_string(row);  // no data shared
    texts[kRulePosition - kRuleDevSen] = position;
    test::Set_Rule_Row(tables->rules, row, rule.ticked, texts);
  };
  for (int row = 1; row <= kDeviceRowCount; ++row) tables->devices.Set_Text(row, kDevEnable, "Y");
  const Rule first{"Sensor", "Push Button", "0", "0", "0"};
  const std::vector<Rule> rules{
      first,
      first,                                  // 2: repeats 1
      {"Device", "Led Lamp", "0", "0", "0"},  // another Dev/Sen
      {"Sensor", "Push Button", "5", "0", "0"},
      {"Sensor", "Push Button", "0", "5", "0"},
      {"Sensor", "Push Button", "0", "0", "5"},
      {"Sensor", "Push Button", "0", "0", "0", false},  // 7: not ticked
      {"Sensor", "Push Button", "5", "0", "0"},        // 8: repeats 4
      first,                                            // 9: repeats 1, not 2
  };
  for (size_t at = 0; at < rules.size(); ++at) set(static_cast<int>(at) + 1, rules[at]);
  // The instance equals the row number, so none of these 200 rules repeats another or one of the
  // first nine, whose instances are 0 or 5. Row 210 then copies the key of row 150: channel 150 %
  // 64 = 22, instance 150, command 150 % 7 = 3.
  for (int row = 10; row < 210; ++row) {
    set(row, {"Sensor", "Push Button", std::to_string(row % 64), std::to_string(row), std::to_string(row % 7)});
  }
  set(210, {"Sensor", "Push Button", std::to_string(150 % 64), "150", std::to_string(150 % 7)});  // repeats 150
  const auto repeat = [](int row, int of) {
    return "Set Access - Warning Row " + std::to_string(row) + "!! Same Dev/Sen, Type, channel, instance and command "
           "as row " + std::to_string(of) + ": the converter fires both";
  };
  EXPECT_EQ(Messages(*tables), (std::vector<std::string>{repeat(2, 1), repeat(8, 4), repeat(9, 1), repeat(210, 150)}));
}

}  // namespace
}  // namespace qm::dali
