#include "core/base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "support/scoped_locale.h"

namespace qm::text {
namespace {

// Every form, with the text a file must get whatever the locale.
void Expect_Every_Form() {
  EXPECT_EQ(Whole_Text(0), "0");
  EXPECT_EQ(Whole_Text(1234567), "1234567");  // no grouping
  EXPECT_EQ(Whole_Text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Whole_Text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(Whole_Text(std::uint8_t{255}), "255");

  EXPECT_EQ(Fixed_Text(886.0, 1), "886.0");
  EXPECT_EQ(Fixed_Text(39.5, 1), "39.5");
  EXPECT_EQ(Fixed_Text(-1234567.25, 2), "-1234567.25");
  EXPECT_EQ(Fixed_Text(0.1, 3), "0.100");
  EXPECT_EQ(Fixed_Text(2.5, 0), "2");  // to even, as printf rounds
  EXPECT_EQ(Fixed_Text(1e20, 1), "100000000000000000000.0");
  EXPECT_EQ(Fixed_Text(std::numeric_limits<double>::max(), 17).size(), 309U + 1 + 17);
  EXPECT_EQ(Fixed_Text(-std::numeric_limits<double>::infinity(), 1), "-inf");
  EXPECT_EQ(Fixed_Text(std::numeric_limits<double>::quiet_NaN(), 1), "nan");

  EXPECT_EQ(Shortest_Text(0.1F), "0.1");
  EXPECT_EQ(Shortest_Text(-12.75F), "-12.75");
  EXPECT_EQ(Shortest_Text(1e30F), "1e+30");
  EXPECT_EQ(Shortest_Text(0.1), "0.1");
  EXPECT_EQ(Shortest_Text(std::numeric_limits<float>::infinity()), "inf");

  EXPECT_EQ(Hex_Text(0xABCDEF), "ABCDEF");
  EXPECT_EQ(Hex_Text(0x1F, 4, HexLetters::Lower), "001f");
  EXPECT_EQ(Hex_Text(0, 1), "0");
  EXPECT_EQ(Hex_Text(0xDEADBEEF, 8), "DEADBEEF");
  EXPECT_EQ(Hex_Text(std::numeric_limits<std::uint64_t>::max(), 2), "FFFFFFFFFFFFFFFF");
}

// Tenths put in place are Fixed_Text's with one digit: ties (to even on the exact binary
// value), values a hair off a tie, below zero (-0.0 too), large, and lengths of a drawing.
TEST(NumberText, TenthsPutInPlaceAreFixedTextsTenths) {
  std::vector<double> values{0.0,   -0.0,  0.05, 0.15, 0.25,     0.35,     2.25,      2.35,   999999.95, 999999.94,
                             1e6,   1e6 + 0.05, 1e12, -0.04, -2.25, -7.5, 510.23622047244095, 0.049999999999999996,
                             1023.5, 1024.0, 1024.5, 0.5,
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  std::uint64_t state = 88172645463325252ULL;  // xorshift
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double tenths = static_cast<double>(state % 2000000) / 20.0;  // ties and quarters among them
    values.push_back(tenths);
    values.push_back(tenths / 3.0);
    values.push_back(std::nextafter(tenths, 0.0));
    values.push_back(std::nextafter(tenths, 1e9));
  }
  for (const double value : values) {
    char text[kTenthsTextRoom];
    ASSERT_EQ(std::string(text, Put_Tenths_Text(text, value)), Fixed_Text(value, 1)) << value;
  }
}

TEST(NumberText, WritesPointAndPlainDigitsInTheCLocale) { Expect_Every_Form(); }

// The windowed program runs in the user's locale; printf-style formatting would then
// write "39,5" into files, these functions never do.
TEST(NumberText, WritesTheSameUnderLocalesWithADecimalComma) {
  for (const char* name : test::kCommaLocales) {
    SCOPED_TRACE(name);
    test::ScopedLocale locale(name);
    if (!locale.Active()) GTEST_SKIP() << test::Locale_Missing(name);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 39.5);
    ASSERT_EQ(std::string(printed), "39,5") << "the locale is not in effect";
    Expect_Every_Form();
  }
}

}  // namespace
}  // namespace qm::text
