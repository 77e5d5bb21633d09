#include "core/dali/dali_checks.h"

#include <algorithm>
#include <initializer_list>

#include "core/base/text.h"
#include "core/dali/function_rules.h"

namespace qm::dali {
namespace {

// What a Next Function that is not a whole number counts as: beyond any rule.
constexpr std::int64_t kNotANextFunction = 500000;
constexpr std::int64_t kMaxTime = 100000000;  // milliseconds

CheckFailure Failure(const UiStrings& strings, int text_index, DaliPage page, int row, int column,
                     std::initializer_list<long long> numbers) {
  return {Fill_Numbers(strings[text_index], numbers), text_index, page, row, column};
}

// The message of an Event / Value that does not fit its Condition.
int Message_For_Class(EventClass event_class) {
  switch (event_class) {
    case EventClass::PushButton: return 2564;
    case EventClass::NegativeOccupancy: return 2565;
    case EventClass::PositiveOccupancy: return 2566;
    case EventClass::Number: return 2551;
  }
  return 2551;
}

std::optional<CheckFailure> Check_Function_Row(const Table& functions, int row, const UiStrings& strings) {
  const std::string_view condition = text::Trim(functions.Text(row, kFunCondition));
  if (condition.empty()) return Failure(strings, 2550, DaliPage::Functions, row, kFunCondition, {row});
  const std::string_view value = text::Trim(functions.Text(row, kFunValue));
  const EventClass event_class = Event_Class(value);
  const bool is_number = event_class == EventClass::Number;
  const bool fits = is_number ? text::Read_Decimal_Number(value).Is_Number()
                              : condition == Required_Condition(event_class);
  if (fits) return std::nullopt;
  return Failure(strings, Message_For_Class(event_class), DaliPage::Functions, row,
                 is_number ? kFunValue : kFunCondition, {row});
}

bool Is_Type_Of(std::span<const std::string_view> types, std::string_view type) {
  return std::any_of(types.begin(), types.end(), [type](std::string_view t) { return text::Equal_Ignoring_Case(t, type); });
}

// The number of a Function cell: the text before its first blank.
std::optional<std::int64_t> Function_Number(std::string_view cell) {
  const std::string_view text = text::Trim(cell);
  return text::Whole_Number(text::Trim(text.substr(0, text.find(' '))));
}

// A whole-number cell of a rule, with its range and message.
struct RangeCheck {
  int column;
  std::int64_t high;
  int text_index;
};
constexpr std::array<RangeCheck, 5> kRuleRangeChecks{{
    {kRuleChNumber, 63, 2531},
    {kRuleInstance, 255, 2532},
    {kRuleCommand, 255, 2536},
    {kRuleTimeSend, kMaxTime, 2533},
    {kRuleTimeOut, kMaxTime, 2534},
}};

std::optional<CheckFailure> Check_Rule_Row(const Table& rules, int row, int function_count,
                                           const UiStrings& strings) {
  const bool is_device = text::Trim(rules.Text(row, kRuleDevSen)) == kDevice;
  if (!Is_Type_Of(Type_List(is_device ? kDevice : kSensor), text::Trim(rules.Text(row, kRuleType)))) {
    return Failure(strings, is_device ? 2529 : 2530, DaliPage::Rules, row, kRuleType, {row});
  }
  for (const RangeCheck& check : kRuleRangeChecks) {
    if (!text::Whole_Number_Between(rules.Text(row, check.column), 0, check.high)) {
      return Failure(strings, check.text_index, DaliPage::Rules, row, check.column, {row});
    }
  }
  const std::string& function = rules.Text(row, kRuleFunction);
  if (!text::Trim(function).empty()) {
    const std::optional<std::int64_t> number = Function_Number(function);
    if (!number || *number < 0 || *number > function_count) {
      return Failure(strings, 2553, DaliPage::Rules, row, kRuleFunction, {row, function_count});
    }
  }
  if (!text::Whole_Number_Between(rules.Text(row, kRulePosition), 0, kMaxPosition)) {
    return Failure(strings, 2535, DaliPage::Rules, row, kRulePosition, {row, kMaxPosition});
  }
  return std::nullopt;
}

}  // namespace

int Function_Rule_Count(const Table& functions) { return Rows_In_Use(functions, kFunFunction); }

std::optional<CheckFailure> Validate_Functions(const Table& functions, const UiStrings& strings) {
  const int count = Function_Rule_Count(functions);
  for (int row = 1; row <= count; ++row) {
    if (auto failure = Check_Function_Row(functions, row, strings)) return failure;
  }
  for (int row = 1; row <= count; ++row) {
    const std::string& next = functions.Text(row, kFunNextFunction);
    if (text::Trim(next).empty()) continue;
    const std::int64_t number = text::Whole_Number(next).value_or(kNotANextFunction);
    if (number < 0 || number > count) {
      return Failure(strings, 2552, DaliPage::Functions, row, kFunNextFunction, {row, count});
    }
  }
  return std::nullopt;
}

std::optional<CheckFailure> Validate_Rules(const Table& rules, int function_count, const UiStrings& strings) {
  const int count = Rows_In_Use(rules, kRuleDevSen);
  for (int row = 1; row <= count; ++row) {
    if (!rules.At(row, kRuleEnable).checked) continue;
    if (auto failure = Check_Rule_Row(rules, row, function_count, strings)) return failure;
  }
  return std::nullopt;
}

std::optional<CheckFailure> Controllo_dati(const DaliTables& tables, const UiStrings& strings) {
  if (auto failure = Validate_Functions(tables.functions, strings)) return failure;
  return Validate_Rules(tables.rules, Function_Rule_Count(tables.functions), strings);
}

}  // namespace qm::dali
