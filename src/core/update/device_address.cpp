/*
 * Splits a dotted address text into four parts and can rebuild it with plain decimal numbers.
 * Split_IP_Address cuts and checks the text, Numeric_Address builds on it to rewrite each part,
 * and Join_Address only puts the dots back, without checking the parts it is given. Address_Byte
 * does the range test for the first two.
 */
#include "core/update/device_address.h"

#include <charconv>
#include <string_view>

#include "core/base/number_text.h"

namespace qm {
namespace {

bool Is_Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

// A part that is not a whole decimal number counts as out of range.
std::optional<int> Address_Byte(std::string_view part) {
  int value = 0;
  const char* end = part.data() + part.size();
  const auto [ptr, ec] = std::from_chars(part.data(), end, value);
  // from_chars stops at the first character it cannot use and accepts a minus sign, so "12a" fails
  // by ptr and "-5" by the sign test.
  if (ec != std::errc() || ptr != end || part.empty() || value < 0 || value > 255) return std::nullopt;
  return value;
}

}  // namespace

bool Split_IP_Address(const std::string& text, std::array<std::string, 4>& parts) {
  std::array<std::string_view, 4> found;
  std::string_view rest = Trim(text);
  for (int i = 0; i < 3; ++i) {
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return false;
    found[i] = Trim(rest.substr(0, dot));
    rest = Trim(rest.substr(dot + 1));
  }
  found[3] = rest;
  for (std::string_view part : found) {
    if (!Address_Byte(part)) return false;
  }
  for (size_t i = 0; i < parts.size(); ++i) parts[i] = std::string(found[i]);
  return true;
}

std::optional<std::array<std::string, 4>> Numeric_Address(const std::string& text) {
  std::array<std::string, 4> parts;
  if (!Split_IP_Address(text, parts)) return std::nullopt;
  // Split_IP_Address has already accepted each part through Address_Byte, so the dereference
  // always finds a value.
  for (std::string& part : parts) part = text::Whole_Text(*Address_Byte(part));
  return parts;
}

std::string Join_Address(const std::array<std::string, 4>& parts) {
  return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

}  // namespace qm
