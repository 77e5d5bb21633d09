#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::dali {

// The text without the blanks (spaces and control characters) at both ends.
std::string_view Trim(std::string_view text);

// ASCII letters compared without regard to case; every other byte exactly.
bool Equal_Ignoring_Case(std::string_view a, std::string_view b);

// A check box bound to a text is ticked when the text, trimmed and upper-cased, is "Y".
bool Is_Yes(std::string_view text);

// A whole number: an optional "+" or "-" and decimal digits, nothing else (no blanks).
// Nothing for any other text and for a number beyond 64 bits.
std::optional<std::int64_t> Whole_Number(std::string_view text);

// The decimal separator to use, from the one the user's regional settings give:
// "." or "," as given, "," for anything else (including nothing).
char Decimal_Separator(std::string_view locale_separator);

// Whether `text` is a decimal number. Every "," or "." in it is first turned into
// `separator`, so "2,5" and "2.5" both pass whatever the regional settings. The
// form: an optional sign, digits with at most one separator (at least one digit),
// an optional exponent ("e" or "E", an optional sign, digits); no blanks.
bool Is_Decimal_Number(std::string_view text, char separator);

}  // namespace qm::dali
