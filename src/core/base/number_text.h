#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

// Numbers as files, reports and JSON hold them: ASCII digits, "." as the decimal
// separator and no grouping, whatever locale the process runs in. The windows show
// numbers to people through the toolkit's locale instead; these functions are for
// everything that is written down. They never go through printf-style formatting,
// which follows the locale the toolkit sets for the whole process.
namespace qm::text {

template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string Whole_Text(T value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// `value` rounded to `fraction_digits` digits after the point (0 to 17): "12.5" for
// 12.5 with one digit. Not-a-number and the infinities are written "nan", "inf", "-inf".
std::string Fixed_Text(double value, int fraction_digits);

// Fixed_Text(value, 1) written at `at`, which has room for kTenthsTextRoom characters, and
// the end of what was written: for the many lengths of a drawing, without a string each.
inline constexpr std::size_t kTenthsTextRoom = 320;  // 309 digits, the point, one digit, a sign
char* Put_Tenths_Text(char* at, double value);

// The shortest text that reads back as exactly `value` ("0.1", "1e+30"); not-a-number
// and the infinities as in Fixed_Text.
std::string Shortest_Text(float value);
std::string Shortest_Text(double value);

enum class HexLetters { Upper, Lower };

// `value` in hexadecimal, zero-filled to at least `min_digits` digits, without a prefix.
std::string Hex_Text(std::uint64_t value, int min_digits = 1, HexLetters letters = HexLetters::Upper);

}  // namespace qm::text
