/*
 * Tests the cells of the DALI tables and sends each problem as a Finding to a ProblemSink; the
 * tables themselves are never changed. The ticked rules are parsed into TickedRule readings and
 * the function rows in use are counted first, and both results are then shared by the checks that
 * follow. Check_Dali_Tables gathers the full set of errors and warnings, while Controllo_dati runs
 * the narrower set for the window and returns one error. Findings keep the order in which the
 * checks run, so moving a check changes which error the window shows first.
 */
#include "core/dali/dali_checks.h"

#include <array>
#include <initializer_list>

#include "core/base/text.h"
#include "core/dali/dali_files.h"
#include "core/dali/list_cells.h"
#include "core/dali/table_consistency.h"

namespace qm::dali {
namespace {

// What a Next Function that is not a whole number counts as: beyond any rule.
constexpr std::int64_t kNotANextFunction = 500000;
constexpr std::int64_t kMaxTime = 100000000;  // milliseconds
constexpr int kFunctionRowsLost = 3350;
constexpr int kBrightnessOutOfRange = 3353;
constexpr std::int64_t kMaxBrightness = 255;
constexpr int kRulesLost = 3351;
constexpr int kUnheldInWindow = 3372;
constexpr int kUnheldInProject = 3373;
// Indexed by the value of DaliPage, so the order must stay Devices, Rules, Functions.
constexpr std::array<int, 3> kPageNames{2555, 2556, 2557};

// The message of an Event / Value that does not fit its Condition.
int Message_For_Class(EventClass event_class) {
  switch (event_class) {
    case EventClass::PushButton: return 2564;
    case EventClass::NegativeOccupancy: return 2565;
    case EventClass::PositiveOccupancy: return 2566;
    case EventClass::Number: return 2551;
  }
  // Reached only by a value outside the four classes above, which then gets the message of a bad
  // number.
  return 2551;
}

// One row can give up to three findings. With a numeric Value, a blank Condition and a bad Value
// are reported independently; with an event, the Condition is either blank or wrong, never both;
// the Brightness is tested in every case.
void Check_Function_Row(const TableCells& functions, int row, const UiStrings& strings, ProblemSink& problems) {
  const auto fail = [&](int text_index, int column) {
    problems.Add(strings, {text_index, DaliPage::Functions, row, column, {row}});
  };
  const std::string_view condition = text::Trim(functions.Text(row, kFunCondition));
  // Read as the compiler reads it, so that what passes here is what the image holds.
  const EventOrValue value = Read_Event_Or_Value(functions.Text(row, kFunValue));
  // A text that names no event is treated as a number, so one that is neither ends at the
  // Is_Number test and gets message 2551.
  const EventClass event_class = value.event != nullptr ? value.event->event_class : EventClass::Number;
  if (event_class == EventClass::Number) {
    if (condition.empty()) fail(2550, kFunCondition);
    if (!value.number.Is_Number()) fail(Message_For_Class(event_class), kFunValue);
  } else if (condition.empty()) {
    fail(2550, kFunCondition);
  } else if (condition != Required_Condition(event_class)) {
    // The event itself is valid and dictates the Condition, so the finding points at the Condition
    // cell rather than the Value cell.
    fail(Message_For_Class(event_class), kFunCondition);
  }
  // The compiler keeps the low 8 bits of any whole number and makes 0 of anything
  // else: only a blank cell and 0 to 255 mean what the window shows.
  const std::string_view brightness = text::Trim(functions.Text(row, kFunBrightness));
  // For example, 255 passes, while 300 fails because its low 8 bits would give 44.
  if (!brightness.empty() && !text::Whole_Number_Between(brightness, 0, kMaxBrightness)) {
    fail(kBrightnessOutOfRange, kFunBrightness);
  }
}

// A whole-number cell of a rule, with its range and message.
struct RangeCheck {
  int column;
  // A pointer to the member that holds the parsed cell, so that one loop can test all the columns
  // of the table below.
  std::optional<std::int64_t> RuleReading::*number;
  std::int64_t high;
  int text_index;
};
// The order of the entries is the order of the findings within a rule. Each range starts at 0.
// Position is tested apart because its message also takes the limit as a number.
constexpr std::array<RangeCheck, 5> kRuleRangeChecks{{
    {kRuleChNumber, &RuleReading::channel, 63, 2531},
    {kRuleInstance, &RuleReading::instance, 255, 2532},
    {kRuleCommand, &RuleReading::command, 255, 2536},
    {kRuleTimeSend, &RuleReading::time_send, kMaxTime, 2533},
    {kRuleTimeOut, &RuleReading::time_out, kMaxTime, 2534},
}};

// An empty number, from a cell that did not parse as one, counts as out of range. A Channel
// without a number therefore fails just as 64 does against a high of 63.
bool Between(const std::optional<std::int64_t>& number, std::int64_t low, std::int64_t high) {
  return number && *number >= low && *number <= high;
}

void Check_Rule_Row(const TickedRule& rule, int function_count, const UiStrings& strings, ProblemSink& problems) {
  const int row = rule.row;
  const RuleReading& cells = rule.cells;
  const auto fail = [&](int text_index, int column, std::initializer_list<long long> numbers) {
    problems.Add(strings, {text_index, DaliPage::Rules, row, column, numbers});
  };
  // The type was looked up in the list of the row's Dev/Sen, so the message follows that code; any
  // code other than kDeviceCode gets 2530.
  if (!cells.type) fail(cells.dev_sen == kDeviceCode ? 2529 : 2530, kRuleType, {row});
  for (const RangeCheck& check : kRuleRangeChecks) {
    // `.*` binds more loosely than `.`, so this reads the member of `cells` that `check.number`
    // points to.
    if (!Between(cells.*check.number, 0, check.high)) fail(check.text_index, check.column, {row});
  }
  // A rule may leave its Function blank. A cell that is not blank but yields no number still
  // fails, since Between refuses an empty number. With 12 function rows, 0 to 12 pass and 13 is
  // reported with the numbers {row, 12}.
  if (cells.names_function) {
    if (!Between(cells.function, 0, function_count)) fail(2553, kRuleFunction, {row, function_count});
  }
  if (!Between(cells.position, 0, kMaxPosition)) fail(2535, kRulePosition, {row, kMaxPosition});
}

// Whether a column's cells hold a text of their own: the row numbers are the table's, and a
// check box is saved as its state.
bool Holds_Saved_Text(const TableCells& table, int column) {
  const CellEditor editor = table.Columns()[static_cast<size_t>(column)].editor;
  return editor != CellEditor::RowNumber && editor != CellEditor::CheckBox;
}

// Cells that an old file left holding a character the project files cannot hold (pugixml
// reads "&#7;"): no save can write them. The window's OK names them as errors, the
// project check as warnings, since the compiler reads them all the same.
void Check_Unheld_Characters(const DaliCells& tables, const UiStrings& strings, Severity severity,
                             ProblemSink& problems) {
  const int text_index = severity == Severity::Error ? kUnheldInWindow : kUnheldInProject;
  for (const DaliPage page : {DaliPage::Devices, DaliPage::Rules, DaliPage::Functions}) {
    const TableCells& table = page == DaliPage::Devices ? tables.devices
                              : page == DaliPage::Rules ? tables.rules
                                                        : tables.functions;
    // Sized by the rule table's column count, so none of the three tables may have more columns
    // with saved text than that. The columns are picked once per table, which spares the row loop
    // from asking about the editor of each cell.
    std::array<int, kRuleColumnCount> saved{};  // the columns to look at, in order
    size_t saved_count = 0;
    for (int column = 0; column < table.Column_Count(); ++column) {
      if (Holds_Saved_Text(table, column)) saved[saved_count++] = column;
    }
    for (int row = 1; row <= table.Row_Count(); ++row) {
      for (size_t at = 0; at < saved_count; ++at) {
        const int column = saved[at];
        // Yields the first such character alone, so a cell with several of them gives one finding.
        const std::optional<char32_t> unheld = text::First_Unheld_Character(table.Text(row, column));
        if (!unheld) continue;
        // The texts fill the message in this order: page name, column header, name of the
        // character. They are views, some over temporaries that last only until this call ends.
        problems.Add(strings, {text_index, page, row, column, {row}, severity,
                               {strings[kPageNames[static_cast<size_t>(page)]],
                                strings[table.Columns()[static_cast<size_t>(column)].header],
                                text::Character_Name(*unheld)}});
      }
    }
  }
}

// The function table's checks over its `count` rows in use.
void Check_Function_Rows(const TableCells& functions, int count, const UiStrings& strings, ProblemSink& problems) {
  // The rows' own cells are finished for the whole table before any Next Function is looked at. A
  // bad Condition in row 9 is therefore found before a bad Next Function in row 2.
  for (int row = 1; row <= count; ++row) Check_Function_Row(functions, row, strings, problems);
  for (int row = 1; row <= count; ++row) {
    const std::string_view next = functions.Text(row, kFunNextFunction);
    // A blank Next Function is allowed and is not counted as a bad number.
    if (text::Trim(next).empty()) continue;
    const std::int64_t number = text::Whole_Number(next).value_or(kNotANextFunction);
    // With 12 rows in use, 0 to 12 pass and 13 fails; a text such as "abc" became 500000 above and
    // fails with the same message.
    if (number < 0 || number > count) {
      problems.Add(strings, {2552, DaliPage::Functions, row, kFunNextFunction, {row, count}});
    }
  }
}

// The checks of the window's OK: the gaps, the function table's, the rule table's;
// `function_count` is N of the function table.
void Check_Window_Cells(const DaliCells& tables, const std::vector<TickedRule>& ticked, int function_count,
                        const UiStrings& strings, ProblemSink& problems) {
  Check_Gaps(tables, strings, problems);
  Check_Function_Rows(tables.functions, function_count, strings, problems);
  Check_Ticked_Rules(ticked, function_count, strings, problems);
}

}  // namespace

void Append_Message(std::string& out, const UiStrings& strings, const Finding& finding) {
  if (finding.texts.size() == 0) {
    Append_Filled_Numbers(out, strings[finding.text_index], finding.numbers);
  } else {
    // Numbers go in before texts, so a "%d" that happens to stand inside a filled-in text is not
    // taken for a placeholder.
    Append_Filled_Texts(out, Fill_Numbers(strings[finding.text_index], finding.numbers), finding.texts);
  }
  // The tail is added as it stands, with no placeholder in it filled.
  out.append(finding.tail);
}

// The message is built at once because a Finding holds only views and initializer lists over the
// caller's temporaries. A sink that kept the Finding itself past this call would be left with
// dangling data.
void CheckProblems::Add(const UiStrings& strings, const Finding& finding) {
  std::string message;
  Append_Message(message, strings, finding);
  failures_.push_back({std::move(message), finding.text_index, finding.page, finding.row, finding.column,
                       finding.severity});
}

// Warnings are passed over, so a list holding nothing else gives nothing. The failure is returned
// as a copy, which lets callers drop their local list.
std::optional<CheckFailure> First_Error(const CheckProblems& problems) {
  for (const CheckFailure& problem : problems) {
    if (problem.severity == Severity::Error) return problem;
  }
  return std::nullopt;
}

int Function_Rule_Count(const TableCells& functions) { return Rows_In_Use(functions, kFunFunction); }

void Check_Functions(const TableCells& functions, const UiStrings& strings, ProblemSink& problems) {
  Check_Function_Rows(functions, Function_Rule_Count(functions), strings, problems);
}

RuleReading Read_Rule_Cells(const TableCells& rules, int row) {
  // Every member set once where it lies, none cleared first.
  const std::uint8_t dev_sen = Dev_Sen_Code(rules.Text(row, kRuleDevSen));
  const std::string_view function = rules.Text(row, kRuleFunction);
  // The values are matched to the members of RuleReading by position. Several neighbours share one
  // type, so swapping two lines, or two members in the struct, would still compile and mix up the
  // columns. The Dev/Sen code is worked out beforehand because the type lookup needs it.
  return {dev_sen,
          Type_Code(dev_sen, rules.Text(row, kRuleType)),
          text::Whole_Number(rules.Text(row, kRuleChNumber)),
          text::Whole_Number(rules.Text(row, kRuleInstance)),
          text::Whole_Number(rules.Text(row, kRuleCommand)),
          text::Whole_Number(rules.Text(row, kRuleTimeSend)),
          text::Whole_Number(rules.Text(row, kRuleTimeOut)),
          text::Whole_Number(rules.Text(row, kRulePosition)),
          !text::Trim(function).empty(),
          Function_Rule_Number(function)};
}

std::vector<TickedRule> Read_Ticked_Rules(const TableCells& rules) {
  std::vector<TickedRule> ticked;
  const int count = Rows_In_Use(rules, kRuleDevSen);
  // An upper bound, since unticked rows are left out.
  ticked.reserve(static_cast<size_t>(count));
  for (int row = 1; row <= count; ++row) {
    // An unticked rule is skipped without ending the scan, and each reading keeps its table row.
    // With rows 1 and 3 ticked, the list holds rows 1 and 3, and findings still point at the right
    // cells.
    if (rules.Checked(row, kRuleEnable)) ticked.push_back({row, Read_Rule_Cells(rules, row)});
  }
  return ticked;
}

void Check_Rules(const TableCells& rules, int function_count, const UiStrings& strings, ProblemSink& problems) {
  Check_Ticked_Rules(Read_Ticked_Rules(rules), function_count, strings, problems);
}

// `function_count` must come from the function table that belongs with these rules, since it sets
// the highest function number a rule may name.
void Check_Ticked_Rules(const std::vector<TickedRule>& ticked, int function_count, const UiStrings& strings,
                        ProblemSink& problems) {
  for (const TickedRule& rule : ticked) Check_Rule_Row(rule, function_count, strings, problems);
}

std::optional<CheckFailure> Validate_Functions(const TableCells& functions, const UiStrings& strings) {
  // All the checks run and the first error is picked afterwards, so the result matches the first
  // error of the full list.
  CheckProblems problems;
  Check_Functions(functions, strings, problems);
  return First_Error(problems);
}

std::optional<CheckFailure> Validate_Rules(const TableCells& rules, int function_count, const UiStrings& strings) {
  CheckProblems problems;
  Check_Rules(rules, function_count, strings, problems);
  return First_Error(problems);
}

std::vector<RowsPastTable> Rows_Past_The_Tables(const DaliCells& tables) {
  const Dali2FileRows held = Dali2_File_Rows(tables.dali2_document);
  std::vector<RowsPastTable> lost;
  if (held.functions > tables.functions.Row_Count()) {
    // With 250 table rows and 260 rows in the file, the entry says that 251 is the first row lost
    // and 260 are held.
    lost.push_back({DaliPage::Functions, tables.functions.Row_Count() + 1, held.functions});
  }
  if (held.rules > tables.rules.Row_Count()) lost.push_back({DaliPage::Rules, tables.rules.Row_Count() + 1, held.rules});
  return lost;
}

void Check_Capacity(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems) {
  for (const RowsPastTable& lost : Rows_Past_The_Tables(tables)) {
    // Rows_Past_The_Tables reports on these two pages only, so anything that is not Functions is
    // Rules.
    const bool functions = lost.page == DaliPage::Functions;
    const TableCells& table = functions ? tables.functions : tables.rules;
    // The row named here lies just past the end of the table, so it must not be used to read a
    // cell. The column is the one whose blank cell ends the rows in use. For the case of 260
    // function rows in a table of 250, the numbers are {251, 260, 250}.
    problems.Add(strings, {functions ? kFunctionRowsLost : kRulesLost, lost.page, lost.first_lost,
                           functions ? static_cast<int>(kFunFunction) : static_cast<int>(kRuleDevSen),
                           {lost.first_lost, lost.held, table.Row_Count()}});
  }
}

CheckProblems Check_Dali_Tables(const DaliCells& tables, const UiStrings& strings) {
  CheckProblems problems;
  Check_Dali_Tables(tables, strings, problems);
  return problems;
}

void Check_Dali_Tables(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems) {
  Check_Dali_Tables(tables, Read_Ticked_Rules(tables.rules), strings, problems);
}

// `ticked` must have been read from the same `tables.rules` and not be older than its last change,
// as the rule checks look at these readings instead of the cells.
void Check_Dali_Tables(const DaliCells& tables, const std::vector<TickedRule>& ticked, const UiStrings& strings,
                       ProblemSink& problems) {
  Check_Capacity(tables, strings, problems);
  // The ticked rules' cells and the function rows in use are read once for the window's
  // checks, the list cells and the consistency.
  const int function_count = Function_Rule_Count(tables.functions);
  Check_Window_Cells(tables, ticked, function_count, strings, problems);
  Check_List_Cells(tables, ticked, function_count, strings, problems);
  // As warnings, these never become the result of First_Error, unlike the same findings in
  // Controllo_dati.
  Check_Unheld_Characters(tables, strings, Severity::Warning, problems);
  Check_Consistency(tables, ticked, function_count, strings, problems);
}

std::optional<CheckFailure> Controllo_dati(const DaliCells& tables, const UiStrings& strings) {
  CheckProblems problems;
  // Rows past the tables, list cells and consistency are not looked at here, so problems of those
  // kinds do not hold up the window's OK.
  Check_Window_Cells(tables, Read_Ticked_Rules(tables.rules), Function_Rule_Count(tables.functions), strings,
                     problems);
  // Comes last, so an error in the gaps, functions or rules is shown before an unheld character,
  // even one in an earlier row.
  Check_Unheld_Characters(tables, strings, Severity::Error, problems);
  return First_Error(problems);
}

}  // namespace qm::dali
