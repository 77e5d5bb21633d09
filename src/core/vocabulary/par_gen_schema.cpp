/*
 * Turns the stored texts of lists and check boxes into positions and states, keeping unreadable
 * text apart from a bad position.
 */
#include "core/vocabulary/par_gen_schema.h"

#include "core/base/text.h"

namespace qm {

std::optional<int> List_Position(std::string_view text, int item_count) {
  const std::optional<text::WholeNumber> number = text::Read_Whole_Number(text);
  if (!number) return std::nullopt;
  const std::optional<std::int64_t> value = number->Value();
  // With 3 items, "2" gives 2, but "3" gives kNoSelection.
  if (!value || *value < 0 || *value >= item_count) return kNoSelection;
  return static_cast<int>(*value);
}

FlagText Read_Flag(std::string_view text) {
  if (text == kFlagSet) return FlagText::Set;
  if (text == kFlagClear) return FlagText::Clear;
  return FlagText::Other;
}

}  // namespace qm
