#pragma once

#include <string_view>

#include "core/dali/dali_tables.h"

namespace qm::dali {

// How a function rule's Event / Value text is checked against its Condition.
enum class EventClass {
  PushButton,         // the nine push-button events: "When Equal to Value"
  NegativeOccupancy,  // "No Movement", "Vacant", "Presence Sensor": "NAND Logic with Value"
  PositiveOccupancy,  // the other five occupancy events: "AND Logic with Value"
  Number,             // any other text: any condition, the text must be a decimal number
};

// The class of an Event / Value text (exact match with the event names).
EventClass Event_Class(std::string_view event_or_value);

// The condition an event class requires; empty for Number.
std::string_view Required_Condition(EventClass event_class);

// `SetConditionOnEvent`: the user picked `event` from the Event / Value list of
// function row `row`. An event of the three event classes sets the row's Condition
// to the class's condition; any other text leaves it. Typed values never come here.
void SetConditionOnEvent(Table& functions, std::string_view event, int row);

// `Compile_Function`: rebuilds the function choices, "0 - None" then "<k> - <Mnemonic
// of row k>" for every function row k, empty rows included.
void Compile_Function(DaliTables& tables);

}  // namespace qm::dali
