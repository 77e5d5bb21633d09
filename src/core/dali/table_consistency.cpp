#include "core/dali/table_consistency.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/dali/function_rules.h"

namespace qm::dali {
namespace {

constexpr int kFunctionGap = 2850;
constexpr int kRuleGap = 2851;
constexpr int kFunctionWithoutName = 3354;
constexpr int kRuleWithoutDevSen = 3355;
constexpr int kChainLoops = 2852;
constexpr int kFunctionUnreached = 2853;
constexpr int kDuplicateRule = 2854;
constexpr int kPushButtonEventOfType = 2855;
constexpr int kOccupancyEventOfType = 2856;
constexpr int kDeviceNotEnabled = 2857;
constexpr int kDataOverlap = 3304;

constexpr int kLastChannel = 63;

// The first row whose key cell is blank ends the table: an error when it holds other
// cells itself (`own_cells_text`) or when rows after it do (`later_rows_text`).
void Check_Gap(const TableCells& table, int key_column, DaliPage page, int own_cells_text, int later_rows_text,
               const UiStrings& strings, ProblemSink& problems) {
  const int first_empty = Rows_In_Use(table, key_column) + 1;
  if (first_empty > Last_Row_Holding_Text(table)) return;
  const int text_index = Row_Holds_Text(table, first_empty) ? own_cells_text : later_rows_text;
  problems.Add(strings, {text_index, page, first_empty, key_column, {first_empty}});
}

// The function row a number names among rows 1 to `count`; 0 for none.
int Function_Row(std::optional<std::int64_t> number, int count) {
  return number && *number >= 1 && *number <= count ? static_cast<int>(*number) : 0;
}

// next[k]: the row that Next Function of row k names, 0 when it ends the chain.
std::vector<int> Next_Rows(const TableCells& functions, int count) {
  std::vector<int> next(static_cast<size_t>(count) + 1, 0);
  for (int row = 1; row <= count; ++row) {
    next[static_cast<size_t>(row)] = Function_Row(text::Whole_Number(functions.Text(row, kFunNextFunction)), count);
  }
  return next;
}

// Each row is walked once; a walk that meets a row of its own path has found a loop.
void Check_Loops(const std::vector<int>& next, const UiStrings& strings, ProblemSink& problems) {
  enum class Mark { New, OnPath, Done };
  std::vector<Mark> marks(next.size(), Mark::New);
  for (size_t start = 1; start < next.size(); ++start) {
    std::vector<int> path;
    size_t row = start;
    while (row != 0 && marks[row] == Mark::New) {
      marks[row] = Mark::OnPath;
      path.push_back(static_cast<int>(row));
      row = static_cast<size_t>(next[row]);
    }
    if (row != 0 && marks[row] == Mark::OnPath) {
      std::vector<int> loop(std::find(path.begin(), path.end(), static_cast<int>(row)), path.end());
      const auto lowest = std::min_element(loop.begin(), loop.end());
      std::rotate(loop.begin(), lowest, loop.end());
      std::string rows;
      for (size_t i = 0; i < loop.size(); ++i) rows += (i == 0 ? " " : ", ") + text::Whole_Text(loop[i]);
      problems.Add(strings, {kChainLoops, DaliPage::Functions, loop.front(), kFunNextFunction, {loop.front()},
                             Severity::Warning, {}, rows});
    }
    for (int visited : path) marks[static_cast<size_t>(visited)] = Mark::Done;
  }
}

// The function row a ticked rule names among the rows in use; 0 for none.
int Function_Of(const TickedRule& rule, int count) { return Function_Row(rule.cells.function, count); }

void Check_Unreached(const std::vector<TickedRule>& ticked, const std::vector<int>& next, const UiStrings& strings,
                     ProblemSink& problems) {
  const int count = static_cast<int>(next.size()) - 1;
  std::vector<bool> reached(next.size(), false);
  for (const TickedRule& rule : ticked) {
    for (int row = Function_Of(rule, count); row != 0 && !reached[static_cast<size_t>(row)];
         row = next[static_cast<size_t>(row)]) {
      reached[static_cast<size_t>(row)] = true;
    }
  }
  for (int row = 1; row <= count; ++row) {
    if (!reached[static_cast<size_t>(row)]) {
      problems.Add(strings, {kFunctionUnreached, DaliPage::Functions, row, kFunFunction, {row}, Severity::Warning});
    }
  }
}

// Sorted by key and then by place, the first rule of each key is the one the others repeat.
void Check_Duplicates(const std::vector<TickedRule>& ticked, const UiStrings& strings, ProblemSink& problems) {
  using Key = std::tuple<bool, std::uint8_t, std::int64_t, std::int64_t, std::int64_t>;
  std::vector<std::pair<Key, size_t>> keys;
  keys.reserve(ticked.size());
  for (size_t at = 0; at < ticked.size(); ++at) {
    const RuleReading& rule = ticked[at].cells;
    if (!rule.type || !rule.channel || !rule.instance || !rule.command) continue;  // the window's checks report these
    keys.push_back({{rule.dev_sen == kDeviceCode, *rule.type, *rule.channel, *rule.instance, *rule.command}, at});
  }
  std::sort(keys.begin(), keys.end());
  std::vector<int> first_rows(ticked.size(), 0);  // the earlier rule each one repeats; 0 for none
  for (size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].first != keys[k - 1].first) continue;
    const size_t earlier = keys[k - 1].second;
    first_rows[keys[k].second] = first_rows[earlier] != 0 ? first_rows[earlier] : ticked[earlier].row;
  }
  for (size_t at = 0; at < ticked.size(); ++at) {
    if (first_rows[at] == 0) continue;
    problems.Add(strings, {kDuplicateRule, DaliPage::Rules, ticked[at].row, kRuleDevSen,
                           {ticked[at].row, first_rows[at]}, Severity::Warning});
  }
}

// The sensor type that sends the events of a class; empty for values.
std::string_view Sending_Type(EventClass event_class) {
  switch (event_class) {
    case EventClass::PushButton: return kPushButtonType;
    case EventClass::NegativeOccupancy:
    case EventClass::PositiveOccupancy: return kOccupancySensorType;
    case EventClass::Number: break;
  }
  return {};
}

void Check_Events(const DaliCells& tables, const std::vector<TickedRule>& ticked, int count, const UiStrings& strings,
                  ProblemSink& problems) {
  for (const TickedRule& rule : ticked) {
    const int function = Function_Of(rule, count);
    if (function == 0) continue;
    const EventClass event_class = Event_Class(text::Trim(tables.functions.Text(function, kFunValue)));
    const std::string_view sender = Sending_Type(event_class);
    if (sender.empty()) continue;
    const bool sensor = rule.cells.dev_sen == kSensorCode;
    if (sensor && text::Equal_Ignoring_Case(text::Trim(tables.rules.Text(rule.row, kRuleType)), sender)) continue;
    const int text = event_class == EventClass::PushButton ? kPushButtonEventOfType : kOccupancyEventOfType;
    problems.Add(strings, {text, DaliPage::Rules, rule.row, kRuleFunction, {rule.row, function}, Severity::Warning});
  }
}

void Check_Device_Channels(const TableCells& devices, const std::vector<TickedRule>& ticked, const UiStrings& strings,
                           ProblemSink& problems) {
  for (const TickedRule& rule : ticked) {
    if (rule.cells.dev_sen != kDeviceCode) continue;
    const std::optional<std::int64_t> channel = rule.cells.channel;
    if (!channel || *channel < 0 || *channel > kLastChannel) continue;  // the window's check reports it
    const int device_row = static_cast<int>(*channel) + 1;
    if (Is_Yes(devices.Text(device_row, kDevEnable))) continue;
    problems.Add(strings, {kDeviceNotEnabled, DaliPage::Rules, rule.row, kRuleChNumber, {rule.row, *channel},
                           Severity::Warning});
  }
}

// The data a rule fills: from its Position, two bytes for a sensor whose Num Bytes
// says so (as the compiler encodes it), one otherwise; nothing without a Position.
struct DataBytes {
  int first = 0;
  int count = 0;
};

DataBytes Data_Of(const TableCells& rules, const TickedRule& rule) {
  // A Position that the window's check read as a number has no blanks to trim.
  const std::optional<std::int64_t> position =
      rule.cells.position ? rule.cells.position : text::Whole_Number(text::Trim(rules.Text(rule.row, kRulePosition)));
  if (!position || *position < 0 || *position > kMaxPosition) return {};  // the window's check reports it
  const bool two = rule.cells.dev_sen == kSensorCode && Is_Two_Bytes(rules.Text(rule.row, kRuleNumBytes));
  return {static_cast<int>(*position), two ? 2 : 1};
}

// Each rule whose data shares a byte with an earlier ticked rule, once, naming that rule.
void Check_Data_Overlaps(const TableCells& rules, const std::vector<TickedRule>& ticked, const UiStrings& strings,
                         ProblemSink& problems) {
  std::vector<int> owner(static_cast<size_t>(kMaxPosition) + 2, 0);
  for (const TickedRule& rule : ticked) {
    const DataBytes data = Data_Of(rules, rule);
    int other = 0;
    for (int byte = data.first; byte < data.first + data.count; ++byte) {
      int& first_row = owner[static_cast<size_t>(byte)];
      if (first_row != 0 && other == 0) other = first_row;
      if (first_row == 0) first_row = rule.row;
    }
    if (other != 0) {
      problems.Add(strings, {kDataOverlap, DaliPage::Rules, rule.row, kRulePosition, {rule.row, data.first, other},
                             Severity::Warning});
    }
  }
}

}  // namespace

void Check_Gaps(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems) {
  Check_Table_Gap(tables, DaliPage::Functions, strings, problems);
  Check_Table_Gap(tables, DaliPage::Rules, strings, problems);
}

void Check_Table_Gap(const DaliCells& tables, DaliPage page, const UiStrings& strings, ProblemSink& problems) {
  if (page == DaliPage::Functions) {
    Check_Gap(tables.functions, kFunFunction, page, kFunctionWithoutName, kFunctionGap, strings, problems);
  } else if (page == DaliPage::Rules) {
    Check_Gap(tables.rules, kRuleDevSen, page, kRuleWithoutDevSen, kRuleGap, strings, problems);
  }
}

void Check_Consistency(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems) {
  Check_Consistency(tables, Read_Ticked_Rules(tables.rules), Function_Rule_Count(tables.functions), strings,
                    problems);
}

void Check_Consistency(const DaliCells& tables, const std::vector<TickedRule>& ticked, int count,
                       const UiStrings& strings, ProblemSink& problems) {
  const std::vector<int> next = Next_Rows(tables.functions, count);
  Check_Loops(next, strings, problems);
  Check_Unreached(ticked, next, strings, problems);
  Check_Duplicates(ticked, strings, problems);
  Check_Events(tables, ticked, count, strings, problems);
  Check_Device_Channels(tables.devices, ticked, strings, problems);
  Check_Data_Overlaps(tables.rules, ticked, strings, problems);
}

}  // namespace qm::dali
