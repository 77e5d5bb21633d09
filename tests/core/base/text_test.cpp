#include "core/base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace qm::text {
namespace {

TEST(Text, TrimTakesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(Trim(" \t Dim Up \r\n"), "Dim Up");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("a b"), "a b");
  // A non-breaking space is a character of the text, not a blank.
  EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");
}

TEST(Text, WholeNumberAcceptsDigitsWithOptionalSignOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> number;
  };
  const Case cases[] = {
      {"0", 0},
      {"63", 63},
      {"+7", 7},
      {"-1", -1},
      {"007", 7},
      {"-0", 0},
      {"100000001", 100000001},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      // A number beyond 64 bits is not taken as some other number.
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1-", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"abc", std::nullopt},
      {"1a", std::nullopt},
      {"2.5", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // an Arabic-Indic digit
  };
  for (const Case& c : cases) EXPECT_EQ(Whole_Number(c.text), c.number) << '"' << c.text << '"';
}

// A field keeps the low bits of the number as typed, however many digits it has.
TEST(Text, LowBitsOfAWholeNumberOfAnyWidth) {
  struct Case {
    std::string text;
    int width;
    std::uint64_t low_bits;
  };
  const Case cases[] = {
      {"300", 8, 44},
      {"-1", 8, 255},
      {"-1", 16, 65535},
      {"70000", 16, 4464},
      {"4294967553", 8, 1},                 // 2^32 + 257
      {"18446744073709551617", 8, 1},       // 2^64 + 1
      {"340282366920938463463374607431768211713", 8, 1},  // 2^128 + 257
      {"-4294967297", 32, 0xFFFFFFFF},      // -(2^32 + 1)
      {"00000000000000000000000000000042", 8, 42},
      {std::string(200, '9'), 8, 255},  // 10^200 - 1, and 256 divides 10^200
      {"12", 64, 12},
  };
  for (const Case& c : cases) {
    const std::optional<WholeNumber> number = Read_Whole_Number(c.text);
    ASSERT_TRUE(number) << c.text;
    EXPECT_EQ(number->Low_Bits(c.width), c.low_bits) << c.text << " in " << c.width << " bits";
  }
  EXPECT_EQ(Low_Bits_Or("x", 8, 7), 7U);
  EXPECT_EQ(Low_Bits_Or("", 32, 1), 1U);
  EXPECT_EQ(Low_Bits_Or("-2", 32, 1), 0xFFFFFFFEU);
  EXPECT_FALSE(Read_Whole_Number("-000")->negative);
  EXPECT_EQ(Read_Whole_Number("-000")->Low_Bits(8), 0U);
  EXPECT_TRUE(Read_Whole_Number("-18446744073709551616")->negative);  // -2^64: low bits 0, still below 0
}

TEST(Text, WholeNumberBetweenItsBounds) {
  EXPECT_TRUE(Whole_Number_Between("0", 0, 63));
  EXPECT_TRUE(Whole_Number_Between("63", 0, 63));
  EXPECT_FALSE(Whole_Number_Between("64", 0, 63));
  EXPECT_FALSE(Whole_Number_Between("-1", 0, 63));
  EXPECT_FALSE(Whole_Number_Between(std::string(30, '1'), 0, 63));
  EXPECT_FALSE(Whole_Number_Between("", 0, 63));
}

TEST(Text, DecimalNumberTakesCommaAndPointAndExponents) {
  struct Case {
    const char* text;
    DecimalNumber::Reading reading;
    float value;
  };
  using R = DecimalNumber::Reading;
  const Case cases[] = {
      {"2,5", R::Number, 2.5F},
      {"2.5", R::Number, 2.5F},
      {"-3", R::Number, -3.0F},
      {"+0,25", R::Number, 0.25F},
      {",5", R::Number, 0.5F},
      {"5.", R::Number, 5.0F},
      {"0.1", R::Number, 0.1F},
      {"1e3", R::Number, 1000.0F},
      {"1,5E-2", R::Number, 0.015F},
      {"1E+2", R::Number, 100.0F},
      {"0e99999999999999999999", R::Number, 0.0F},
      {"1e-40", R::Number, 1e-40F},  // below the normal range, yet not 0
      {"3.4028235e38", R::Number, std::numeric_limits<float>::max()},
      {"1e39", R::OutOfRange, 0},
      {"-1e39", R::OutOfRange, 0},
      {"1e-50", R::OutOfRange, 0},  // would become 0
      {"1e99999999999999999999", R::OutOfRange, 0},
      {"", R::NotANumber, 0},
      {"abc", R::NotANumber, 0},
      {"2,5,1", R::NotANumber, 0},
      {"1.000,5", R::NotANumber, 0},
      {".", R::NotANumber, 0},
      {"1e", R::NotANumber, 0},
      {"e5", R::NotANumber, 0},
      {"2 5", R::NotANumber, 0},
      {" 2.5", R::NotANumber, 0},
      {"2.5 ", R::NotANumber, 0},
      {"inf", R::NotANumber, 0},
      {"nan", R::NotANumber, 0},
      {"0x1p3", R::NotANumber, 0},
      {"-", R::NotANumber, 0},
      {"+-1", R::NotANumber, 0},
  };
  for (const Case& c : cases) {
    const DecimalNumber number = Read_Decimal_Number(c.text);
    EXPECT_EQ(number.reading, c.reading) << '"' << c.text << '"';
    if (number.Is_Number()) {
      EXPECT_EQ(number.value, c.value) << '"' << c.text << '"';
    }
  }
  EXPECT_EQ(Read_Decimal_Number(std::string(60, '9')).reading, DecimalNumber::Reading::OutOfRange);
  EXPECT_EQ(Read_Decimal_Number(std::string(80, '0') + "1,5").value, 1.5F);
  EXPECT_EQ(Decimal_Number_Or("x", 1.0F), 1.0F);
  EXPECT_EQ(Decimal_Number_Or("1e39", 1.0F), 1.0F);
  EXPECT_TRUE(std::signbit(Decimal_Number_Or("-0", 1.0F)));
}

TEST(Text, LetterCaseIsFoldedForEveryLetter) {
  const std::pair<const char*, const char*> equal[] = {
      {"Push Button", "PUSH button"},
      {"Citt\xC3\xA0", "CITT\xC3\x80"},                          // Città, CITTÀ
      {"\xC3\xBC" "ber", "\xC3\x9C" "BER"},                       // über, ÜBER
      {"Stra\xC3\x9F" "e", "STRA\xE1\xBA\x9E" "E"},               // Straße, STRAẞE
      {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\x98\xD0\xA0"},   // Мир, мИР
      {"\xC4\x80", "\xC4\x81"},                                   // Ā, ā
      {"", ""},
  };
  for (const auto& [a, b] : equal) EXPECT_TRUE(Equal_Ignoring_Case(a, b)) << a << " / " << b;
  const std::pair<const char*, const char*> different[] = {
      {"Dimmer", "Dimmers"},
      {"Citt\xC3\xA0", "Citta"},
      {"\xC4\x80", "\xC4\x82"},  // Ā, Ă: neighbours in a run of pairs
      {"\xC3", "\xC3\x80"},      // a broken sequence is its bytes
      {"\xFF", "\xC3\xBF"},
      {"a", "a "},
  };
  for (const auto& [a, b] : different) EXPECT_FALSE(Equal_Ignoring_Case(a, b)) << a << " / " << b;
  EXPECT_TRUE(Equal_Ignoring_Case("\xFF\xC3", "\xFF\xC3"));
  // The order of the folded letters, a shorter text before its continuations.
  EXPECT_LT(Compare_Ignoring_Case("alpha", "Beta"), 0);
  EXPECT_GT(Compare_Ignoring_Case("\xC3\x9C" "ber", "uber"), 0);  // Über after uber
  EXPECT_LT(Compare_Ignoring_Case("Dimmer", "dimmers"), 0);
  EXPECT_EQ(Compare_Ignoring_Case("Citt\xC3\xA0", "CITT\xC3\x80"), 0);
  EXPECT_EQ(Fold_Case(U'A'), U'a');
  EXPECT_EQ(Fold_Case(U'\u03A3'), U'\u03C3');
  EXPECT_EQ(Fold_Case(U'\u0101'), U'\u0101');
  EXPECT_EQ(Fold_Case(U'1'), U'1');
  EXPECT_TRUE(Same_Item("Led Lamp", "led lamp", Letters::IgnoringCase));
  EXPECT_FALSE(Same_Item("Led Lamp", "led lamp", Letters::Exact));
}

// What a file may hold that a terminal would obey: escape and CSI sequences, a bell, a carriage
// return that overwrites the line, DEL, the C1 CSI in UTF-8. Letters of any script stay.
TEST(Printable, ControlCharactersAreShownAsTheirCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain 127.0.0.1", "plain 127.0.0.1"},
      {"\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
      {"ok\rFAILED\n", "ok\\x0DFAILED\\x0A"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7F\xC2\x9B" "31m", "\\x7F\\x9B" "31m"},
      {"K\xC3\xBChler \xC2\xA0\xE2\x82\xAC", "K\xC3\xBChler \xC2\xA0\xE2\x82\xAC"},
      // Long runs are looked at eight bytes at a time: controls after, within and between them.
      {"0123456789abcdef\x1B", "0123456789abcdef\\x1B"},
      {"01234567\x7F" "9abcdefgh", "01234567\\x7F" "9abcdefgh"},
      {"0123456\x1F" "89abcdef~ ", "0123456\\x1F" "89abcdef~ "},
      {"01234567K\xC3\xBChler\xC2\x9B" "0123456789", "01234567K\xC3\xBChler\\x9B" "0123456789"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << shown;
  EXPECT_EQ(Printable("one\ntwo\t\x1B", true), "one\ntwo\\x09\\x1B");
}

// XML 1.0 holds tab, line feed, carriage return and every code point from U+0020 but the
// surrogates, U+FFFE and U+FFFF; DEL and the C1 controls are held. A byte that starts no
// well-formed sequence (an encoded lone surrogate among them) is not held either.
TEST(XmlCharacters, TheFirstCharacterAProjectFileCannotHoldIsFound) {
  struct Case {
    std::string text;
    std::optional<char32_t> unheld;
    const char* name;
  };
  const Case cases[] = {
      {"Hall \t\n\r", std::nullopt, ""},
      {std::string("a\0b", 3), U'\0', "U+0000"},
      {"bell\x07", U'\x07', "U+0007"},
      {"\x08\x0B\x0C\x1F", U'\x08', "U+0008"},
      {"x\x1B[2J", U'\x1B', "U+001B"},
      {"\xEF\xBF\xBE", U'\uFFFE', "U+FFFE"},
      {"ok \xEF\xBF\xBF", U'\uFFFF', "U+FFFF"},
      {"\xEF\xBF\xBD \x7F \xC2\x85 \xC2\x9F \xEF\xBF\xBC", std::nullopt, ""},  // U+FFFD, DEL, NEL, C1
      {"K\xC3\xBChler \xF0\x9F\x92\xA1 \xF4\x8F\xBF\xBF", std::nullopt, ""},  // an emoji, U+10FFFF
      {"\xED\xA0\x80", kRawByte + 0xED, "0xED"},                             // a lone surrogate
      {"\xC0\xAF", kRawByte + 0xC0, "0xC0"},                                 // overlong
      {"cut \xE2\x82", kRawByte + 0xE2, "0xE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    EXPECT_EQ(First_Unheld_Character(c.text), c.unheld);
    if (c.unheld) {
      EXPECT_EQ(Character_Name(*c.unheld), c.name);
    }
  }
  EXPECT_EQ(Character_Name(U'\U0001F4A1'), "U+1F4A1");
  EXPECT_FALSE(Xml_Can_Hold(0xD800));
  EXPECT_FALSE(Xml_Can_Hold(0x110000));
  EXPECT_TRUE(Xml_Can_Hold(0xFFFD));
}

// Texts are looked at in words of eight bytes, a short one in two overlapping words of
// four: whatever the length and wherever the character stands, it is found, and a held
// one (tab, DEL, a letter of two bytes) is not taken for one the files cannot hold.
TEST(XmlCharacters, ACharacterIsFoundWhereverItStandsInATextOfAnyLength) {
  struct Case {
    std::string character;
    std::optional<char32_t> unheld;
  };
  const Case cases[] = {
      {"\x07", U'\x07'}, {"\x1F", U'\x1F'}, {std::string(1, '\0'), U'\0'}, {"\xC3", kRawByte + 0xC3},
      {"\xFF", kRawByte + 0xFF}, {"\t", std::nullopt}, {"\x7F", std::nullopt}, {"\xC3\xBC", std::nullopt},
  };
  for (const Case& c : cases) {
    for (std::size_t length = c.character.size(); length <= 24; ++length) {
      for (std::size_t at = 0; at + c.character.size() <= length; ++at) {
        std::string text(length, 'a');
        text.replace(at, c.character.size(), c.character);
        EXPECT_EQ(First_Unheld_Character(text), c.unheld) << Printable(text);
      }
    }
  }
}

}  // namespace
}  // namespace qm::text
