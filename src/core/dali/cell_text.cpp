/*
 * Reads cell texts byte by byte: trimming, comparing without case, and telling whole and decimal
 * numbers. No step consults the C locale, so the same text gives the same answer on every machine;
 * the decimal separator comes in as an argument. The number tests accept no blanks, so a caller
 * that allows them runs Trim first.
 */
#include "core/dali/cell_text.h"

#include <charconv>

namespace qm::dali {
namespace {

// The cast matters where char is signed: the bytes of a UTF-8 letter such as "é" would be negative
// there, count as blanks and be trimmed away.
bool Is_Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
bool Is_Sign(char c) { return c == '+' || c == '-'; }

char Lower_Ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Skips the digits from `pos`; returns how many there were.
size_t Skip_Digits(std::string_view text, size_t& pos) {
  const size_t start = pos;
  while (pos < text.size() && Is_Digit(text[pos])) ++pos;
  return pos - start;
}

}  // namespace

// The result points into the caller's characters, which must outlive it; a text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower_Ascii(a[i]) != Lower_Ascii(b[i])) return false;
  }
  return true;
}

bool Is_Yes(std::string_view text) { return Equal_Ignoring_Case(Trim(text), "Y"); }

std::optional<std::int64_t> Whole_Number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && Is_Sign(text.front())) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign alone or a second sign, as in "-" or "+-5", ends here.
  if (text.empty() || !Is_Digit(text.front())) return std::nullopt;
  // Parsed as unsigned so that the smallest 64-bit number has a form too.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // The end test turns away trailing characters, as in "12a"; the error test catches a magnitude
  // beyond 64 unsigned bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(INT64_MAX);
  if (!negative) {
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMaxPositive + 1) return std::nullopt;
  // 9223372036854775808 has no positive 64-bit form to negate, so its negative is returned by
  // name.
  return magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
}

char Decimal_Separator(std::string_view locale_separator) {
  if (locale_separator == "." || locale_separator == ",") return locale_separator.front();
  return ',';
}

bool Is_Decimal_Number(std::string_view text, char separator) {
  size_t pos = 0;
  if (pos < text.size() && Is_Sign(text[pos])) ++pos;
  size_t digits = Skip_Digits(text, pos);
  // Both marks stand for the separator, so any one of them is accepted here.
  if (pos < text.size() && (text[pos] == separator || text[pos] == ',' || text[pos] == '.')) {
    ++pos;
    digits += Skip_Digits(text, pos);
  }
  // ".5" and "5." have a digit and pass; a lone "." or "-" has none.
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && Is_Sign(text[pos])) ++pos;
    if (Skip_Digits(text, pos) == 0) return false;
  }
  // "1.2.3" stops at its second mark, short of the end, and fails here.
  return pos == text.size();
}

}  // namespace qm::dali
