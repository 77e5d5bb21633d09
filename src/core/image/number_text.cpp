#include "core/image/number_text.h"

#include <charconv>
#include <string>

namespace qm::image {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// The one reading of a whole number, over characters from `text` until `at_end` says
// the text is over: the counted text of a view and the NUL-terminated text of an
// attribute share it.
template <typename AtEnd>
std::int64_t Read_Whole(const char* text, AtEnd at_end) {
  const bool negative = !at_end(text) && *text == '-';
  if (!at_end(text) && (negative || *text == '+')) ++text;
  if (at_end(text)) return detail::kNotWhole;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // the magnitude of INT32_MIN
  std::int64_t magnitude = 0;
  for (; !at_end(text); ++text) {
    if (!Is_Digit(*text)) return detail::kNotWhole;
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > kLimit) return detail::kNotWhole;
  }
  if (!negative && magnitude == kLimit) return detail::kNotWhole;
  return negative ? -magnitude : magnitude;
}

// from_chars takes "-" but not "+": a leading plus is dropped, a leading minus kept,
// and a sign after the first character is refused by the callers' digit checks.
std::string_view Without_Plus(std::string_view text) {
  if (!text.empty() && text.front() == '+' && (text.size() == 1 || text[1] != '-')) text.remove_prefix(1);
  return text;
}

}  // namespace

namespace detail {

std::int64_t Whole_Or_Not(std::string_view text) {
  const char* const end = text.data() + text.size();
  return Read_Whole(text.data(), [end](const char* at) { return at == end; });
}

std::int64_t Whole_Or_Not(const char* text) {
  return Read_Whole(text, [](const char* at) { return *at == '\0'; });
}

}  // namespace detail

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
