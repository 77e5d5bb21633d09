/*
 * Runs the checks of the function and rule tables on rows that mostly differ from a valid row in
 * one cell, and compares the message and the cell to focus. Function and Rule build such rows, the
 * case tables list them with their outcome, and Expect_Outcome compares. The later tests run
 * Controllo_dati over both tables, where function failures come before rule failures and the rules
 * are held against the count of functions. They also set that check beside Check_Dali_Tables,
 * which returns a list of problems with severities, and cover the filling of translated messages.
 */
#include "core/dali/dali_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/dali/dali_test_support.h"

namespace qm::dali {
namespace {

using test::FunctionRow;
using test::kValidFunction;
using test::kValidRule;
using test::RuleRow;

// A valid function rule with the given Condition, Event / Value and Next Function.
FunctionRow Function(std::string_view condition, std::string_view value, std::string_view next = "0") {
  // A FunctionRow leaves out the number column, so a grid column sits at its index minus 1.
  FunctionRow row = kValidFunction;
  row[kFunCondition - 1] = condition;
  row[kFunValue - 1] = value;
  row[kFunNextFunction - 1] = next;
  return row;
}

// A valid rule with grid column `column` set to `text`.
RuleRow Rule(int column, std::string_view text) {
  RuleRow row = kValidRule;
  // A RuleRow starts at the Dev/Sen column, so that column is index 0 and the type is index 1, as
  // the r[1] in the cases below relies on.
  row[static_cast<size_t>(column - kRuleDevSen)] = text;
  return row;
}

// What a check gives: the message and the cell to focus, or nothing on a pass.
struct Expected {
  // An empty message stands for a pass; row and column are then not looked at.
  std::string message;
  int row = 0;
  int column = 0;
};

void Expect_Outcome(const std::optional<CheckFailure>& failure, const Expected& expected, const char* what) {
  if (expected.message.empty()) {
    // The streamed text is evaluated only when the expectation fails, which is when failure holds
    // a value to dereference.
    EXPECT_FALSE(failure) << what << ": " << failure->message;
    return;
  }
  // Stops here when there is no failure, because the lines below dereference it.
  ASSERT_TRUE(failure) << what;
  EXPECT_EQ(failure->message, expected.message) << what;
  EXPECT_EQ(failure->row, expected.row) << what;
  EXPECT_EQ(failure->column, expected.column) << what;
}

// Rows not listed stay empty, so a jump in the row numbers makes a gap in the table.
struct FunctionCase {
  const char* what;
  std::vector<std::pair<int, FunctionRow>> rows;
  Expected expected;
};

// Event names are trimmed but their letter case counts, so "short press" is judged as a number and
// refused. Numbers must fit single precision: 1e39 is above its largest value of about 3.4e38, and
// 1e-50 would round to 0. Next Function may be empty or blank, yet " 1" is refused because it is
// read untrimmed. Its upper limit N counts the rows before the first blank function: with rows 1,
// 2 and 4 filled, N is 2, so the 2 in row 2 passes. Validate_Functions does not report the gap
// itself.
const FunctionCase kFunctionCases[] = {
    {"empty table", {}, {}},
    {"valid rule", {{1, kValidFunction}}, {}},
    {"empty condition",
     {{1, kValidFunction}, {2, Function("", "5")}},
     {"Functions - Error Row 2!! Condition cannot be empty", 2, kFunCondition}},
    {"blank condition", {{1, Function("  ", "5")}}, {"Functions - Error Row 1!! Condition cannot be empty", 1, kFunCondition}},
    {"push-button event with another condition",
     {{1, Function("AND Logic with Value", "Short Press")}},
     {"Function - Error Row 1!! Condition for this Event / Value must be \"When Equal to Value\"", 1, kFunCondition}},
    {"push-button event, condition trimmed", {{1, Function(" When Equal to Value ", " Short Press ")}}, {}},
    {"negative occupancy event",
     {{1, Function("AND Logic with Value", "Vacant")}},
     {"Function - Error Row 1!! Condition for this Event / Value must be \"NAND Logic with Value\"", 1, kFunCondition}},
    {"negative occupancy event with its condition", {{1, Function("NAND Logic with Value", "Presence Sensor")}}, {}},
    {"positive occupancy event",
     {{1, Function("NAND Logic with Value", "Still Vacant")}},
     {"Function - Error Row 1!! Condition for this Event / Value must be \"AND Logic with Value\"", 1, kFunCondition}},
    {"value with a comma", {{1, Function("When Lower to Value", "2,5")}}, {}},
    {"value with a point", {{1, Function("When Lower to Value", "2.5")}}, {}},
    {"value with blanks around", {{1, Function("When Lower to Value", " -3 ")}}, {}},
    {"value of letters",
     {{1, Function("When Lower to Value", "abc")}},
     {"Functions - Error Row 1!! Value must be a valid float value", 1, kFunValue}},
    {"value beyond single precision",
     {{1, Function("When Lower to Value", "1e39")}},
     {"Functions - Error Row 1!! Value must be a valid float value", 1, kFunValue}},
    {"value that single precision would make 0",
     {{1, Function("When Lower to Value", "1e-50")}},
     {"Functions - Error Row 1!! Value must be a valid float value", 1, kFunValue}},
    {"value with an exponent", {{1, Function("When Lower to Value", "1,5e3")}}, {}},
    {"empty value",
     {{1, Function("No Condition", "")}},
     {"Functions - Error Row 1!! Value must be a valid float value", 1, kFunValue}},
    {"event in another letter case is a value",
     {{1, Function("When Equal to Value", "short press")}},
     {"Functions - Error Row 1!! Value must be a valid float value", 1, kFunValue}},
    {"next function up to N", {{1, Function("No Condition", "1", "3")}, {2, kValidFunction}, {3, kValidFunction}}, {}},
    {"next function empty or blank", {{1, Function("No Condition", "1", "")}, {2, Function("No Condition", "1", " ")}}, {}},
    {"next function beyond N",
     {{1, kValidFunction}, {2, kValidFunction}, {3, Function("No Condition", "1", "4")}},
     {"Functions - Error Row 3!! Next Function must be between 0 and 3", 3, kFunNextFunction}},
    {"next function read untrimmed",
     {{1, Function("No Condition", "1", " 1")}},
     {"Functions - Error Row 1!! Next Function must be between 0 and 1", 1, kFunNextFunction}},
    {"next function of letters",
     {{1, Function("No Condition", "1", "x")}},
     {"Functions - Error Row 1!! Next Function must be between 0 and 1", 1, kFunNextFunction}},
    {"next function negative",
     {{1, Function("No Condition", "1", "-1")}},
     {"Functions - Error Row 1!! Next Function must be between 0 and 1", 1, kFunNextFunction}},
    {"conditions and values of all rows come before next functions",
     {{1, Function("No Condition", "1", "9")}, {2, Function("", "1")}},
     {"Functions - Error Row 2!! Condition cannot be empty", 2, kFunCondition}},
    {"rows after the first blank function are not checked",
     {{1, kValidFunction}, {2, Function("No Condition", "1", "2")}, {4, Function("", "")}},
     {}},
};

TEST(DaliChecks, FunctionTable) {
  const UiStrings strings = test::Dali_Strings();
  for (const FunctionCase& c : kFunctionCases) {
    // Each case starts from a new empty table, so no row of an earlier case can affect it.
    Table functions(kFunctionColumns, kFunctionRowCount);
    for (const auto& [row, texts] : c.rows) test::Set_Function_Row(functions, row, texts);
    Expect_Outcome(Validate_Functions(functions, strings), c.expected, c.what);
  }
}

struct RuleCase {
  const char* what;
  std::vector<std::pair<int, RuleRow>> rows;
  Expected expected;
  // Stays the last member, so that entries can leave it out and get a ticked rule; only the
  // unticked case gives it.
  bool ticked = true;
};

// Dev/Sen is trimmed but its letter case counts: "device" is handled as a sensor, so "Dimmer" is
// refused. The type is compared without regard to case or outer blanks. The limits are tested on
// both sides, such as channel 63 and 64, and the channel is read untrimmed, so " 5" fails. For the
// function only the number in front counts, so "2 - Hall" and " 2 " both mean 2. When channel and
// position are both wrong, the channel is reported, because it is checked first.
const RuleCase kRuleCases[] = {
    {"empty table", {}, {}},
    {"valid rule", {{1, kValidRule}}, {}},
    {"sensor with a device type",
     {{1, kValidRule}, {2, Rule(kRuleType, "Dimmer")}},
     {"Set Access - Error Row 2!! The Type selected is not compatible with the Sensor", 2, kRuleType}},
    {"device with a sensor type",
     {{1, Rule(kRuleDevSen, "Device")}},
     {"Set Access - Error Row 1!! The Type selected is not compatible with the Device", 1, kRuleType}},
    {"type in another letter case and with blanks", {{1, Rule(kRuleType, " push BUTTON ")}}, {}},
    {"dev/sen trimmed", {{1, [] { RuleRow r = Rule(kRuleDevSen, " Device "); r[1] = "dimmer"; return r; }()}}, {}},
    {"dev/sen in another letter case is a sensor",
     {{1, [] { RuleRow r = Rule(kRuleDevSen, "device"); r[1] = "Dimmer"; return r; }()}},
     {"Set Access - Error Row 1!! The Type selected is not compatible with the Sensor", 1, kRuleType}},
    {"empty type",
     {{1, Rule(kRuleType, "")}},
     {"Set Access - Error Row 1!! The Type selected is not compatible with the Sensor", 1, kRuleType}},
    {"channel 63", {{1, Rule(kRuleChNumber, "63")}}, {}},
    {"channel 64", {{1, Rule(kRuleChNumber, "64")}}, {"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63", 1, kRuleChNumber}},
    {"empty channel", {{1, Rule(kRuleChNumber, "")}}, {"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63", 1, kRuleChNumber}},
    {"channel of letters", {{1, Rule(kRuleChNumber, "ab")}}, {"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63", 1, kRuleChNumber}},
    {"channel read untrimmed", {{1, Rule(kRuleChNumber, " 5")}}, {"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63", 1, kRuleChNumber}},
    {"negative channel", {{1, Rule(kRuleChNumber, "-1")}}, {"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63", 1, kRuleChNumber}},
    {"instance 255", {{1, Rule(kRuleInstance, "255")}}, {}},
    {"instance 256", {{1, Rule(kRuleInstance, "256")}}, {"Set Access - Error Row 1!! Instance Must be Between 0 and 255", 1, kRuleInstance}},
    {"command 255", {{1, Rule(kRuleCommand, "255")}}, {}},
    {"command 256", {{1, Rule(kRuleCommand, "256")}}, {"Set Access - Error Row 1!! Command Must be Between 0 and 255", 1, kRuleCommand}},
    {"time send 100000000", {{1, Rule(kRuleTimeSend, "100000000")}}, {}},
    {"time send 100000001",
     {{1, Rule(kRuleTimeSend, "100000001")}},
     {"Set Access - Error Row 1!! Time Send Must be Between 0 and 100000000 milliseconds", 1, kRuleTimeSend}},
    {"timeout 100000001",
     {{1, Rule(kRuleTimeOut, "100000001")}},
     {"Set Access - Error Row 1!! TimeOut Must be Between 0 and 100000000 milliseconds", 1, kRuleTimeOut}},
    {"function of an existing rule", {{1, Rule(kRuleFunction, "2 - Hall")}}, {}},
    {"function number alone", {{1, Rule(kRuleFunction, " 2 ")}}, {}},
    {"empty function", {{1, Rule(kRuleFunction, " ")}}, {}},
    {"function beyond N",
     {{1, Rule(kRuleFunction, "3 - ")}},
     {"Set Access - Error Row 1!! Function Must be between 0 and 2", 1, kRuleFunction}},
    {"function of letters",
     {{1, Rule(kRuleFunction, "None")}},
     {"Set Access - Error Row 1!! Function Must be between 0 and 2", 1, kRuleFunction}},
    {"position 1440", {{1, Rule(kRulePosition, "1440")}}, {}},
    {"position 1441",
     {{1, Rule(kRulePosition, "1441")}},
     {"Set Access - Error Row 1!! Position Must be Between 0 and 1440", 1, kRulePosition}},
    {"num bytes and mnemonic are not checked", {{1, [] { RuleRow r = Rule(kRuleNumBytes, "x"); r[10] = ""; return r; }()}}, {}},
    {"checks run in order",
     {{1, [] { RuleRow r = Rule(kRuleChNumber, "99"); r[kRulePosition - kRuleDevSen] = "9999"; return r; }()}},
     {"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63", 1, kRuleChNumber}},
    {"rows after the first blank dev/sen are not checked", {{1, kValidRule}, {3, Rule(kRuleChNumber, "99")}}, {}},
    {"an unticked rule is not checked", {{1, Rule(kRuleChNumber, "letters")}}, {}, false},
};

TEST(DaliChecks, RuleTable) {
  const UiStrings strings = test::Dali_Strings();
  // The rule check gets the number of functions as an argument, so no function table is needed.
  // With 2, "2 - Hall" passes and "3 - " is refused.
  constexpr int kFunctionCount = 2;
  for (const RuleCase& c : kRuleCases) {
    Table rules(kRuleColumns, kRuleRowCount);
    for (const auto& [row, texts] : c.rows) test::Set_Rule_Row(rules, row, c.ticked, texts);
    Expect_Outcome(Validate_Rules(rules, kFunctionCount, strings), c.expected, c.what);
  }
}

TEST(DaliChecks, FunctionTableFirstThenRulesAgainstItsCount) {
  const UiStrings strings = test::Dali_Strings();
  DaliTables tables;
  test::Set_Function_Row(tables.functions, 1, kValidFunction);
  test::Set_Function_Row(tables.functions, 2, kValidFunction);
  test::Set_Function_Row(tables.functions, 4, kValidFunction);  // after the gap: function 4 does not exist
  test::Set_Rule_Row(tables.rules, 1, true, Rule(kRuleFunction, "4 - m"));

  // The empty row 3 would cut function 4 off the saved file: that comes first.
  std::optional<CheckFailure> failure = Controllo_dati(tables, strings);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text_index, 2850);
  EXPECT_EQ(failure->row, 3);
  // Called directly, the rule check shows the limit that the gap leaves: the count stops before
  // the empty row 3, so it is 2 and function 4 is out of range.
  failure = Validate_Rules(tables.rules, Function_Rule_Count(tables.functions), strings);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Set Access - Error Row 1!! Function Must be between 0 and 2");

  // Emptying row 4 removes the gap, since nothing is filled after row 3 any more. The function
  // table now passes and the failure of the rule comes to light.
  test::Set_Function_Row(tables.functions, 4, {});
  failure = Controllo_dati(tables, strings);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Set Access - Error Row 1!! Function Must be between 0 and 2");
  EXPECT_EQ(failure->page, DaliPage::Rules);

  // The rule still points at function 4, so both tables are wrong now; the function failure must
  // be the one returned.
  tables.functions.Set_Text(2, kFunCondition, "");
  failure = Controllo_dati(tables, strings);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text_index, 2550);
  EXPECT_EQ(failure->page, DaliPage::Functions);

  // Both faults are mended: the condition is filled again and the rule names function 2, which is
  // the limit itself.
  tables.functions.Set_Text(2, kFunCondition, "No Condition");
  tables.rules.Set_Text(1, kRuleFunction, "2 - m");
  EXPECT_FALSE(Controllo_dati(tables, strings));
}

// An old file's "&#7;" reaches a cell; no save could write it: the window's OK refuses it
// naming the cell, the project check warns (the compiler reads it as ever).
TEST(DaliChecks, ACellHoldingACharacterTheFilesCannotHoldIsNamed) {
  const UiStrings strings = test::Dali_Strings();
  DaliTables tables;
  test::Set_Function_Row(tables.functions, 1, kValidFunction);
  test::Set_Rule_Row(tables.rules, 1, true, Rule(kRuleFunction, "1 - m"));
  // XML 1.0 cannot hold U+0007, not even as a character reference. The rest of the rule is valid,
  // so the failure can only come from this cell.
  tables.rules.Set_Text(1, kRuleMnemonic, "bell\x07");
  const std::optional<CheckFailure> failure = Controllo_dati(tables, strings);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "Set Access - Error Row 1!! Mnemonic holds U+0007, a character that the project files cannot hold: type "
            "the cell again");
  EXPECT_EQ(failure->column, kRuleMnemonic);
  // The same tables give a warning here where Controllo_dati gives a failure. The search goes by
  // text index because the list may hold other problems too.
  const CheckProblems problems = Check_Dali_Tables(tables, strings);
  const auto warning = std::find_if(problems.begin(), problems.end(),
                                    [](const CheckFailure& problem) { return problem.text_index == 3373; });
  // The iterator must not be dereferenced when nothing was found, hence ASSERT and not EXPECT.
  ASSERT_NE(warning, problems.end());
  EXPECT_EQ(warning->severity, Severity::Warning);
  EXPECT_EQ(warning->row, 1);
  // First_Error passes over warnings, so this cell alone does not count as an error.
  EXPECT_FALSE(First_Error(problems));
  // U+007F is a control character too, but XML 1.0 allows it, so the check must let it through.
  tables.rules.Set_Text(1, kRuleMnemonic, "bell\x7F");
  EXPECT_FALSE(Controllo_dati(tables, strings));
}

TEST(DaliChecks, TranslatedMessageIsFilledNotFormatted) {
  UiStrings strings = test::Dali_Strings();
  // The text stands in for a translation with odd placeholders. The first two "%d" take the row
  // and the upper limit, both 1 here, and the third stays as it is because no value is left. "%s"
  // and "%n" must come out unchanged; a printf-style call would read arguments for them that were
  // never passed.
  strings.Set(2552, "Riga %d: %s %n fuori 0..%d %d");
  Table functions(kFunctionColumns, kFunctionRowCount);
  // With one function the limit is 1, so Next Function 7 is out of range and brings up text 2552.
  test::Set_Function_Row(functions, 1, Function("No Condition", "1", "7"));
  const std::optional<CheckFailure> failure = Validate_Functions(functions, strings);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Riga 1: %s %n fuori 0..1 %d");
}

}  // namespace
}  // namespace qm::dali
