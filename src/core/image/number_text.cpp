#include "core/image/number_text.h"

#include <charconv>
#include <string>

namespace qm::image {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes "-" but not "+": a leading plus is dropped, a leading minus kept,
// and a sign after the first character is refused by the callers' digit checks.
std::string_view Without_Plus(std::string_view text) {
  if (!text.empty() && text.front() == '+' && (text.size() == 1 || text[1] != '-')) text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<std::int32_t> Parse_Whole_Number(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // the magnitude of INT32_MIN
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (!Is_Digit(c)) return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) return std::nullopt;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<float> Parse_Decimal_Number(std::string_view text) {
  std::string normal(Without_Plus(text));
  std::size_t digits = 0;
  std::size_t separators = 0;
  for (std::size_t i = 0; i < normal.size(); ++i) {
    char& c = normal[i];
    if (Is_Digit(c)) {
      ++digits;
    } else if (c == '.' || c == ',') {
      ++separators;
      c = '.';
    } else if (!(c == '-' && i == 0)) {
      return std::nullopt;
    }
  }
  if (digits == 0 || separators > 1) return std::nullopt;
  float value = 0;
  const auto [end, error] =
      std::from_chars(normal.data(), normal.data() + normal.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
  return value;
}

}  // namespace qm::image
