/*
 * Compares UTF-8 texts without regard to case, by folding one code point at a time through a
 * sorted table of runs. Compare_Ignoring_Case walks both texts with a position each, takes a short
 * way for ASCII pairs and otherwise decodes with Next_Code_Point and folds with Fold_Case.
 * Malformed bytes take part as values of their own, so a comparison does not fail on them.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/base/text.h"

namespace qm::text {
namespace {

// Code points from `first` to `last`, both included, that fold by adding `delta`. With a stride
// above 1 only every stride-th one from `first` folds: first 0x100, stride 2 and delta 1 would
// turn 0x100 into 0x101 and leave 0x101 alone. The search in Fold_Case needs the runs in ascending
// order without overlaps.
struct FoldRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};

constexpr FoldRun kFoldRuns[] = {
#include "core/base/case_folding_table.inc"
};

unsigned char Lower_Ascii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

}  // namespace

// A byte alone is marked above the code point range, so that it folds to itself and
// equals only the same byte.
char32_t Next_Code_Point(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(pos);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5                ? 4
                                                                          : 0;
  if (length == 1) return text[pos++] & 0x7F;
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t code_point = lead & (0x7F >> length);
  bool well_formed = length != 0 && pos + length <= text.size();
  for (std::size_t i = 1; well_formed && i < length; ++i) {
    well_formed = (byte(pos + i) & 0xC0) == 0x80;
    code_point = code_point << 6 | (byte(pos + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are not well-formed.
  constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  well_formed = well_formed && code_point >= kLowest[length] && code_point <= 0x10FFFF &&
                !(code_point >= 0xD800 && code_point <= 0xDFFF);
  // Only one byte is consumed, so decoding resumes at the very next byte and the position still
  // moves on.
  if (!well_formed) return kRawByte + byte(pos++);
  pos += length;
  return code_point;
}

char32_t Fold_Case(char32_t code_point) {
  // Finds the first run that ends at or after the code point; the code point may still lie in the
  // gap before that run.
  const auto run = std::lower_bound(std::begin(kFoldRuns), std::end(kFoldRuns), code_point,
                                    [](const FoldRun& r, char32_t c) { return r.last < c; });
  if (run == std::end(kFoldRuns) || code_point < run->first) return code_point;
  if (run->stride > 1 && (code_point - run->first) % run->stride != 0) return code_point;
  return static_cast<char32_t>(static_cast<std::int32_t>(code_point) + run->delta);
}

int Compare_Ignoring_Case(std::string_view a, std::string_view b) {
  std::size_t at_a = 0;
  std::size_t at_b = 0;
  while (at_a < a.size() && at_b < b.size()) {
    const auto byte_a = static_cast<unsigned char>(a[at_a]);
    const auto byte_b = static_cast<unsigned char>(b[at_b]);
    // Two ASCII characters, the common case, are compared without the table.
    if (byte_a < 0x80 && byte_b < 0x80) {
      const unsigned char lower_a = Lower_Ascii(byte_a);
      const unsigned char lower_b = Lower_Ascii(byte_b);
      if (lower_a != lower_b) return lower_a < lower_b ? -1 : 1;
      ++at_a;
      ++at_b;
      continue;
    }
    // Each position advances by the length of its own character, so equal texts may differ in byte
    // length. An ASCII character paired with a non-ASCII one is folded by the table here, which
    // therefore has to agree with Lower_Ascii.
    const char32_t folded_a = Fold_Case(Next_Code_Point(a, at_a));
    const char32_t folded_b = Fold_Case(Next_Code_Point(b, at_b));
    if (folded_a != folded_b) return folded_a < folded_b ? -1 : 1;
  }
  // One text is used up and all before was equal: the shorter one sorts first.
  if (at_a < a.size()) return 1;
  return at_b < b.size() ? -1 : 0;
}

bool Equal_Ignoring_Case(std::string_view a, std::string_view b) { return Compare_Ignoring_Case(a, b) == 0; }

}  // namespace qm::text
