#include "core/base/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// The texts of the halves from 0 to kHalves / 2, where most lengths of a drawing lie: each
// with one digit after the point, as Fixed_Text writes it, and its length in the last byte.
constexpr std::uint32_t kHalves = 2048;
struct HalvesTexts {
  std::array<std::array<char, 8>, kHalves> texts{};
  constexpr HalvesTexts() {
    for (std::uint32_t half = 0; half < kHalves; ++half) {
      std::array<char, 8>& text = texts[half];
      char digits[4]{};
      int count = 0;
      for (std::uint32_t whole = half / 2; count == 0 || whole > 0; whole /= 10) digits[count++] = static_cast<char>('0' + whole % 10);
      int length = 0;
      while (count > 0) text[length++] = digits[--count];
      text[length++] = '.';
      text[length++] = half % 2 == 0 ? '0' : '5';
      text[7] = static_cast<char>(length);
    }
  }
};
constexpr HalvesTexts kHalvesTexts;

}  // namespace

std::string Fixed_Text(double value, int fraction_digits) {
  // 309 digits before the point at most, the point, the digits after it and a sign.
  char text[340];
  return std::string(text, Put_Fixed(text, std::end(text), value, fraction_digits));
}

char* Put_Tenths_Text(char* at, double value) {
  const double doubled = value * 2;  // exact
  if (doubled >= 0 && doubled < kHalves && !std::signbit(value)) {
    const auto half = static_cast<std::uint32_t>(doubled);
    if (static_cast<double>(half) == doubled) {
      const std::array<char, 8>& text = kHalvesTexts.texts[half];
      std::memcpy(at, text.data(), 8);  // the room holds the whole entry; only its text counts
      return at + text[7];
    }
  }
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
