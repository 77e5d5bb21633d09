/*
 * Finds cells whose text names no item of the list behind their column and adds one problem for
 * each. A CellRule ties a column to its test and message, and Check_Row runs one row through an
 * array of them. The short overload works out which rows are in use and hands them to the long
 * one, which reports function rows before rules.
 */
#include "core/dali/list_cells.h"

#include "core/base/text.h"

namespace qm::dali {
namespace {

bool Names_Function(std::string_view cell) { return Find_Code(kFunctionTable, cell).has_value(); }
bool Names_Condition(std::string_view cell) { return Find_Code(kConditionTable, cell).has_value(); }
bool Names_Channel(std::string_view cell) { return Find_Channel(cell).has_value(); }
bool Names_Num_Bytes(std::string_view cell) { return Find_Item(kNumBytesItems, cell).has_value(); }

// A column's test of a non-blank cell, with the UI text of the error it gives.
struct CellRule {
  int column;
  bool (*accepts)(std::string_view cell);
  int text_index;
};
constexpr CellRule kFunctionRules[] = {
    {kFunFunction, Names_Function, 2877},
    {kFunCondition, Names_Condition, 2878},
    {kFunChannel, Names_Channel, 2879},
};
constexpr CellRule kRuleRules[] = {
    {kRuleNumBytes, Names_Num_Bytes, 2881},
};

void Check_Row(const TableCells& table, int row, std::span<const CellRule> rules, DaliPage page, const UiStrings& strings,
               ProblemSink& problems) {
  for (const CellRule& rule : rules) {
    const std::string_view cell = table.Text(row, rule.column);
    // Blankness is judged on the trimmed text, so a cell of spaces gives no problem; the test
    // itself gets the cell untrimmed.
    if (text::Trim(cell).empty() || rule.accepts(cell)) continue;
    problems.Add(strings, {rule.text_index, page, row, rule.column, {row}});
  }
}

}  // namespace

void Check_List_Cells(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems) {
  Check_List_Cells(tables, Read_Ticked_Rules(tables.rules), Function_Rule_Count(tables.functions), strings, problems);
}

void Check_List_Cells(const DaliCells& tables, const std::vector<TickedRule>& ticked, int function_count,
                      const UiStrings& strings, ProblemSink& problems) {
  // The rows in use are taken as 1 to function_count without gaps; rows after that are not
  // checked.
  for (int row = 1; row <= function_count; ++row) {
    Check_Row(tables.functions, row, kFunctionRules, DaliPage::Functions, strings, problems);
  }
  for (const TickedRule& rule : ticked) Check_Row(tables.rules, rule.row, kRuleRules, DaliPage::Rules, strings, problems);
}

}  // namespace qm::dali
