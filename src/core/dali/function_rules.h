#pragma once

#include <string_view>

#include "core/dali/dali_tables.h"

namespace qm::dali {

// `SetConditionOnEvent`: the user picked `event` from the Event / Value list of
// function row `row`. An event of the three event classes sets the row's Condition
// to the class's condition; any other text leaves it. Typed values never come here.
void SetConditionOnEvent(Table& functions, std::string_view event, int row);

// `Compile_Function`: rebuilds the function choices, "0 - None" then "<k> - <Mnemonic
// of row k>" for every function row k, empty rows included.
void Compile_Function(DaliTables& tables);

}  // namespace qm::dali
