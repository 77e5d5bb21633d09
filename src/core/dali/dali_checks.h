#pragma once

#include <optional>
#include <string>

#include "core/dali/dali_tables.h"
#include "core/i18n/ui_strings.h"

namespace qm::dali {

// The pages of the DALI Access window, in their order.
enum class DaliPage { Devices = 0, Rules = 1, Functions = 2 };

// The first failed check: the message to show as an error (the UI text with its
// numbers filled in), the UI text it came from, and the cell to focus.
struct CheckFailure {
  std::string message;
  int text_index;
  DaliPage page;
  int row;
  int column;
};

// The highest position in the converter's internal data array.
inline constexpr int kMaxPosition = 1440;

// N: the function rules in use are rows 1 to N, N + 1 being the first row whose
// Function cell is blank (250 when there is none).
int Function_Rule_Count(const Table& functions);

// The function table's checks: Condition not blank, the Condition an event requires
// or a decimal value ("." and "," both taken as the separator, so the regional
// settings do not matter; a value beyond single precision fails like any other bad
// value), then every Next Function from 0 to N.
std::optional<CheckFailure> Validate_Functions(const Table& functions, const UiStrings& strings);

// The rule table's checks, for the ticked rules up to the first blank Dev/Sen cell;
// `function_count` is N of the function table.
std::optional<CheckFailure> Validate_Rules(const Table& rules, int function_count, const UiStrings& strings);

// `Controllo_dati`: the function table's checks, then the rule table's; nothing when
// both tables pass.
std::optional<CheckFailure> Controllo_dati(const DaliTables& tables, const UiStrings& strings);

}  // namespace qm::dali
