/*
 * Checks how the text of a table cell is read as a whole number, a decimal number, a yes flag or a
 * plain string, and how a locale's decimal separator is reduced to one character. The number tests
 * run through tables of inputs and put the input into the failure text, so a failing entry names
 * itself.
 */
#include "core/dali/cell_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace qm::dali {
namespace {

TEST(CellText, WholeNumberAcceptsDigitsWithOptionalSignOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> number;
  };
  // 18446744073709551617 is 2^64 + 1, so a reader that wrapped around would return 1; nullopt is
  // expected instead.
  const Case cases[] = {
      {"0", 0},
      {"63", 63},
      {"+7", 7},
      {"-1", -1},
      {"007", 7},
      {"100000001", 100000001},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      // A number beyond 64 bits is not taken as some other number.
      {"9223372036854775808", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"abc", std::nullopt},
      {"1a", std::nullopt},
      {"2.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Whole_Number(c.text), c.number) << '"' << c.text << '"';
}

TEST(CellText, DecimalNumberTakesCommaAndPointWhateverTheSeparator) {
  struct Case {
    const char* text;
    bool is_number;
  };
  const Case cases[] = {
      {"2,5", true}, {"2.5", true}, {"-3", true},   {"+0,25", true}, {",5", true},  {"5.", true},
      {"1e3", true}, {"1,5E-2", true}, {"", false}, {"abc", false},  {"2,5,1", false}, {"1.000,5", false},
      {".", false},  {"1e", false},  {"2 5", false}, {" 2.5", false}, {"inf", false}, {"-", false},
  };
  // Each input must get the same answer under both separators. "1.000,5" holds two marks and is
  // refused under both, so a point is not skipped as digit grouping.
  for (const char separator : {',', '.'}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Is_Decimal_Number(c.text, separator), c.is_number) << '"' << c.text << "\" with " << separator;
    }
  }
}

TEST(CellText, DecimalSeparatorFallsBackToComma) {
  // A string of more than one byte gives the comma, even ".." which starts with a point.
  const std::pair<const char*, char> cases[] = {{",", ','}, {".", '.'}, {"", ','}, {"'", ','}, {"..", ','}, {"\xD9\xAB", ','}};
  for (const auto& [locale, separator] : cases) EXPECT_EQ(Decimal_Separator(locale), separator) << locale;
}

TEST(CellText, TrimAndYes) {
  EXPECT_EQ(Trim(" \t Dim Up \r\n"), "Dim Up");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(Is_Yes(" y "));
  EXPECT_TRUE(Is_Yes("Y"));
  EXPECT_FALSE(Is_Yes("YES"));
  EXPECT_FALSE(Is_Yes("1"));
  EXPECT_TRUE(Equal_Ignoring_Case("Push Button", "PUSH button"));
  EXPECT_FALSE(Equal_Ignoring_Case("Dimmer", "Dimmers"));
}

}  // namespace
}  // namespace qm::dali
