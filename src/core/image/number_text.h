#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::image {

// A signed 32-bit decimal integer: an optional sign and at least one digit, nothing
// else (no blanks); nothing when the text is not one or does not fit 32 bits.
std::optional<std::int32_t> Parse_Whole_Number(std::string_view text);
// The same for a NUL-terminated text, read in place without measuring it first.
std::optional<std::int32_t> Parse_Whole_Number(const char* text);

// A decimal number with "." or "," as the separator: an optional sign, digits and at
// most one separator, with at least one digit; nothing when the text is not one.
std::optional<float> Parse_Decimal_Number(std::string_view text);

}  // namespace qm::image
