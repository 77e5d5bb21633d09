#include "core/dali/function_rules.h"

#include <algorithm>

namespace qm::dali {
namespace {

constexpr size_t kPushButtonEventCount = 9;
constexpr std::array<std::string_view, 3> kNegativeOccupancyEvents{"No Movement", "Vacant", "Presence Sensor"};
constexpr std::array<std::string_view, 5> kPositiveOccupancyEvents{"Movement", "Still Vacant", "Occupied",
                                                                   "Still Occupied", "Movement Sensor"};

template <typename Range>
bool Contains(const Range& range, std::string_view text) {
  return std::find(std::begin(range), std::end(range), text) != std::end(range);
}

}  // namespace

EventClass Event_Class(std::string_view event_or_value) {
  const std::span<const std::string_view> push_button_events(kEventNames.data(), kPushButtonEventCount);
  if (Contains(push_button_events, event_or_value)) return EventClass::PushButton;
  if (Contains(kNegativeOccupancyEvents, event_or_value)) return EventClass::NegativeOccupancy;
  if (Contains(kPositiveOccupancyEvents, event_or_value)) return EventClass::PositiveOccupancy;
  return EventClass::Number;
}

std::string_view Required_Condition(EventClass event_class) {
  switch (event_class) {
    case EventClass::PushButton: return "When Equal to Value";
    case EventClass::NegativeOccupancy: return "NAND Logic with Value";
    case EventClass::PositiveOccupancy: return "AND Logic with Value";
    case EventClass::Number: break;
  }
  return {};
}

void SetConditionOnEvent(Table& functions, std::string_view event, int row) {
  if (!functions.Has_Row(row)) return;
  const std::string_view condition = Required_Condition(Event_Class(event));
  if (!condition.empty()) functions.Set_Text(row, kFunCondition, std::string(condition));
}

void Compile_Function(DaliTables& tables) {
  const Table& functions = tables.functions;
  std::vector<std::string>& choices = tables.SelFunct;
  choices.clear();
  choices.reserve(static_cast<size_t>(functions.Row_Count()) + 1);
  choices.emplace_back(kNoFunctionChoice);
  for (int row = 1; row <= functions.Row_Count(); ++row) {
    choices.push_back(std::to_string(row) + " - " + functions.Text(row, kFunMnemonic));
  }
}

}  // namespace qm::dali
