/*
 * Checks with literal texts that the two number readers take the whole text or give no value, so
 * blanks, stray signs and trailing characters are refused rather than skipped.
 */
#include "core/image/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace qm::image {
namespace {

TEST(NumberText, WholeNumbers) {
  struct Case {
    const char* text;
    // Empty means the text is refused, which keeps a failure apart from a valid 0.
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1-", std::nullopt},
      {"abc", std::nullopt},
  };
  // The counted and the NUL-terminated forms read alike.
  for (const Case& c : cases) {
    EXPECT_EQ(Parse_Whole_Number(std::string_view(c.text)), c.value) << '"' << c.text << '"';
    EXPECT_EQ(Parse_Whole_Number(c.text), c.value) << '"' << c.text << '"';
  }
  // A view stops at its end, not at the NUL after it.
  EXPECT_EQ(Parse_Whole_Number(std::string_view("123", 2)), 12);
  // The length is passed by hand so the NUL lies inside the view; a reader that stopped there
  // would return 1.
  const char with_nul[] = {'1', '\0', '2'};
  EXPECT_EQ(Parse_Whole_Number(std::string_view(with_nul, 3)), std::nullopt);
}

TEST(NumberText, DecimalNumbersTakeEitherSeparator) {
  EXPECT_EQ(Parse_Decimal_Number("2.5"), 2.5F);
  EXPECT_EQ(Parse_Decimal_Number("2,5"), 2.5F);
  EXPECT_EQ(Parse_Decimal_Number("-0,125"), -0.125F);
  // 0.1 has no exact binary form, unlike 2.5 and 0.125, so this needs the same rounding as the
  // float literal.
  EXPECT_EQ(Parse_Decimal_Number("0.1"), 0.1F);
  EXPECT_FALSE(Parse_Decimal_Number("2,5,0").has_value());
  EXPECT_FALSE(Parse_Decimal_Number(",").has_value());
  EXPECT_FALSE(Parse_Decimal_Number("1e5").has_value());
  EXPECT_FALSE(Parse_Decimal_Number(" 1").has_value());
  EXPECT_FALSE(Parse_Decimal_Number("nan").has_value());
  // Sixty nines are about 1e60, past the float maximum of about 3.4e38, and must give no value
  // instead of infinity.
  EXPECT_FALSE(Parse_Decimal_Number(std::string(60, '9')).has_value());
}

}  // namespace
}  // namespace qm::image
