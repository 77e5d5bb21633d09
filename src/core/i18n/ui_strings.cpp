/*
 * Puts numbers and texts in the "%d" and "%s" places of UI strings without any printf formatting.
 * The two appending functions do the work, and the other two wrap them around a new string. Both
 * walk the text from the left: copy what stands before a placeholder, add the value, go on behind
 * the placeholder, and copy the rest once values or placeholders run out.
 */
#include "core/i18n/ui_strings.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace qm {
namespace {

// Where the first "%" followed by `kind` stands in `text`; npos when nowhere. The texts
// are a line or two with few "%": memchr leaps to each.
std::size_t Find_Placeholder(std::string_view text, char kind) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* found = std::memchr(text.data() + at, '%', text.size() - at);
    if (found == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (at + 1 < text.size() && text[at + 1] == kind) return at;
    // Steps over one "%" only, so there is no escape: "%%d" filled with 5 gives "%5".
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace

void Append_Filled_Numbers(std::string& out, std::string_view text, std::initializer_list<long long> numbers) {
  std::string_view rest = text;
  for (const long long number : numbers) {
    const std::size_t at = Find_Placeholder(rest, 'd');
    if (at == std::string_view::npos) break;
    // A long long takes at most 20 characters with its sign, so to_chars cannot run out of room.
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(rest.data(), at).append(digits, written.ptr);
    rest.remove_prefix(at + 2);
  }
  out.append(rest);
}

std::string Fill_Numbers(const std::string& text, std::initializer_list<long long> numbers) {
  std::string out;
  out.reserve(text.size() + 8 * numbers.size());
  Append_Filled_Numbers(out, text, numbers);
  return out;
}

void Append_Filled_Texts(std::string& out, std::string_view text, std::initializer_list<std::string_view> texts) {
  std::string_view rest = text;
  for (const std::string_view filled : texts) {
    const std::size_t at = Find_Placeholder(rest, 's');
    if (at == std::string_view::npos) break;
    out.append(rest.data(), at).append(filled);
    rest.remove_prefix(at + 2);
  }
  out.append(rest);
}

std::string Fill_Texts(const std::string& text, std::initializer_list<std::string_view> texts) {
  std::string out;
  Append_Filled_Texts(out, text, texts);
  return out;
}

}  // namespace qm
