#include "core/i18n/ui_strings.h"

#include <charconv>
#include <iterator>

namespace qm {

std::string Fill_Numbers(const std::string& text, std::initializer_list<long long> numbers) {
  static constexpr std::string_view kPattern = "%d";
  std::string out;
  out.reserve(text.size() + 8 * numbers.size());
  auto next = numbers.begin();
  size_t from = 0;
  for (size_t at = text.find(kPattern); at != std::string::npos && next != numbers.end();
       at = text.find(kPattern, from)) {
    out.append(text, from, at - from);
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), *next++);
    out.append(digits, written.ptr);
    from = at + kPattern.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string Fill_Texts(const std::string& text, std::initializer_list<std::string_view> texts) {
  static constexpr std::string_view kPattern = "%s";
  std::string out;
  auto next = texts.begin();
  size_t from = 0;
  for (size_t at = text.find(kPattern); at != std::string::npos && next != texts.end();
       at = text.find(kPattern, from)) {
    out.append(text, from, at - from);
    out.append(*next++);
    from = at + kPattern.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace qm
