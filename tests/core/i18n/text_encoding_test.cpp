/*
 * Runs byte strings through Decode_Language_Bytes and compares the UTF-8 that comes out. A byte
 * order mark settles the encoding, and broken units after it become U+FFFD. Without a mark, valid
 * UTF-8 passes unchanged and anything else is read as Windows-1252.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/i18n/language_file.h"
#include "core/i18n/text_encoding.h"

namespace qm {
namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string utf8;
};

TEST(DecodeLanguageBytes, ByteOrderMarkOrContentSelectsTheEncoding) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes of the UTF-16 rows, where a plain literal would end at the
  // first one. Some literals are split because a hex escape takes in every hex digit that follows:
  // "\xFF" and "b" written together would be one escape.
  const DecodeCase cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF" "G\xC3\xA4t", "G\xC3\xA4t"},
      {"UTF-8 without BOM", "G\xC3\xA4t \xE2\x82\xAC", "G\xC3\xA4t \xE2\x82\xAC"},
      {"UTF-16LE with BOM", "\xFF\xFE" "G\0\xE4\0"s, "G\xC3\xA4"},
      {"UTF-16BE with BOM", "\xFE\xFF" "\0G\0\xE4"s, "G\xC3\xA4"},
      {"UTF-16LE surrogate pair", "\xFF\xFE" "\x34\xD8\x1E\xDD"s, "\xF0\x9D\x84\x9E"},
      {"UTF-16LE lone high surrogate", "\xFF\xFE" "\x34\xD8" "A\0"s, "\xEF\xBF\xBD" "A"},
      {"UTF-16LE lone low surrogate", "\xFF\xFE" "\x1E\xDD"s, "\xEF\xBF\xBD"},
      {"UTF-16LE odd last byte", "\xFF\xFE" "A\0B"s, "A\xEF\xBF\xBD"},
      {"UTF-8 BOM then a broken byte", "\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"Windows-1252: e acute", "caf\xE9", "caf\xC3\xA9"},
      {"Windows-1252: euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"Windows-1252: pilcrow", "\xB6 to \xB6", "\xC2\xB6 to \xC2\xB6"},
      {"Windows-1252: unassigned byte", "\x81", "\xC2\x81"},
      {"overlong UTF-8 is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"cut UTF-8 sequence is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
      {"empty", "", ""},
  };
  for (const DecodeCase& c : cases) {
    const std::string decoded = Decode_Language_Bytes(c.bytes);
    EXPECT_EQ(decoded, c.utf8) << c.what;
    EXPECT_TRUE(Is_Valid_Utf8(decoded)) << c.what;
  }
}

}  // namespace
}  // namespace qm
