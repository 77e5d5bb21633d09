#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace qm::image {

namespace detail {

// The whole number of a text as a 64-bit value, or kNotWhole. Kept apart from the
// optional of the public form so that the result crosses the call in one register;
// the public form below is inline and its optional folds away at the caller.
inline constexpr std::int64_t kNotWhole = std::numeric_limits<std::int64_t>::min();
std::int64_t Whole_Or_Not(std::string_view text);
std::int64_t Whole_Or_Not(const char* text);

inline std::optional<std::int32_t> As_Whole(std::int64_t value) {
  if (value == kNotWhole) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace detail

// A signed 32-bit decimal integer: an optional sign and at least one digit, nothing
// else (no blanks); nothing when the text is not one or does not fit 32 bits.
inline std::optional<std::int32_t> Parse_Whole_Number(std::string_view text) {
  return detail::As_Whole(detail::Whole_Or_Not(text));
}

// The same for a NUL-terminated text, read in place without measuring it first.
inline std::optional<std::int32_t> Parse_Whole_Number(const char* text) {
  return detail::As_Whole(detail::Whole_Or_Not(text));
}

// A decimal number with "." or "," as the separator: an optional sign, digits and at
// most one separator, with at least one digit; nothing when the text is not one.
std::optional<float> Parse_Decimal_Number(std::string_view text);

}  // namespace qm::image
