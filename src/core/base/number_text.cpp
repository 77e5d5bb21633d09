#include "core/base/number_text.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qm::text {
namespace {

std::string Not_Finite_Text(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

template <typename Float>
std::string Shortest(Float value) {
  if (!std::isfinite(value)) return Not_Finite_Text(value);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// `value` with `fraction_digits` (0 to 17) digits after the point written from `at` to at
// most `end`, which leaves room for any value; the end of the text returned.
char* Put_Fixed(char* at, char* end, double value, int fraction_digits) {
  if (!std::isfinite(value)) {
    const std::string text = Not_Finite_Text(value);
    return std::copy(text.begin(), text.end(), at);
  }
  const int digits = std::clamp(fraction_digits, 0, 17);
  return std::to_chars(at, end, value, std::chars_format::fixed, digits).ptr;
}

}  // namespace

std::string Fixed_Text(double value, int fraction_digits) {
  // 309 digits before the point at most, the point, the digits after it and a sign.
  char text[340];
  return std::string(text, Put_Fixed(text, std::end(text), value, fraction_digits));
}

char* Put_Tenths_Text(char* at, double value) {
  // Where value * 10 lies clearly off the middle between two whole numbers, the nearest
  // one is the tenths to_chars would write (the product's error is far below 1e-6 up to
  // a million); near the middle, below zero and beyond, to_chars decides.
  if (value >= 0 && !std::signbit(value) && value < 1e6) {
    const double scaled = value * 10;
    const auto whole = static_cast<std::uint32_t>(scaled);  // its floor: it is not negative
    const double fraction = scaled - static_cast<double>(whole);
    if (std::abs(fraction - 0.5) > 1e-6) {
      const std::uint32_t tenths = whole + (fraction > 0.5 ? 1 : 0);
      char* end = std::to_chars(at, at + kTenthsTextRoom, tenths / 10).ptr;
      *end++ = '.';
      *end++ = static_cast<char>('0' + tenths % 10);
      return end;
    }
  }
  return Put_Fixed(at, at + kTenthsTextRoom, value, 1);
}

std::string Shortest_Text(float value) { return Shortest(value); }
std::string Shortest_Text(double value) { return Shortest(value); }

std::string Hex_Text(std::uint64_t value, int min_digits, HexLetters letters) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  std::string digits(text, end);
  if (letters == HexLetters::Upper) {
    for (char& c : digits) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const auto width = static_cast<std::size_t>(std::clamp(min_digits, 1, 16));
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace qm::text
