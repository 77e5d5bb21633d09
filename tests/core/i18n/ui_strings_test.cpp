/*
 * Tests Fill_Numbers, which puts numbers into the %d patterns of a text, and UiStrings, the table
 * that holds the texts. The table tests cover indices outside its bounds, references that must
 * outlast later writes, and copies.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/i18n/ui_strings.h"

namespace qm {
namespace {

TEST(FillNumbers, EachPatternTakesTheNextNumberAndNothingElseIsInterpreted) {
  struct Case {
    const char* text;
    std::initializer_list<long long> numbers;
    const char* filled;
  };
  // Surplus numbers are dropped, and a pattern without a number stays as it is. A doubled percent
  // sign is no escape: in "%%d" the first sign is copied and the following %d takes the 5, which
  // gives "%5".
  const Case cases[] = {
      {"Error Row %d!! Position Must be Between 0 and %d", {3, 127}, "Error Row 3!! Position Must be Between 0 and 127"},
      {"Row %d", {-12}, "Row -12"},
      {"%d%d", {1, 2}, "12"},
      {"Row %d of %d", {7}, "Row 7 of %d"},
      {"no pattern", {1, 2}, "no pattern"},
      {"%s %n %x %%d", {5}, "%s %n %x %5"},
      {"%d", {100000000000LL}, "100000000000"},
      {"", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill_Numbers(c.text, c.numbers), c.filled) << c.text;
}

TEST(UiStrings, AnIndexOutsideTheTableReadsAsABlankAndIsNeverWritten) {
  UiStrings strings;
  strings.Set(UiStrings::Table_Size, "x");
  strings.Set(-1, "x");
  EXPECT_EQ(strings[UiStrings::Table_Size], " ");
  EXPECT_EQ(strings[-1], " ");
  EXPECT_EQ(strings[UiStrings::Lang_Str_Count - 1], " ");
}

// A text read by reference (a window keeps some while a language file is read) stays as it
// was while every other entry is set, and each entry reads as last set.
TEST(UiStrings, ATextReadStaysWhileEveryOtherEntryIsSet) {
  UiStrings strings;
  strings.Set(7, "Step 7");
  // A reference, not a copy: if setting other entries moved the stored strings, it would dangle.
  // The comparison of addresses below checks the same for the entry itself.
  const std::string& kept = strings[7];
  for (int index = 0; index < UiStrings::Table_Size; ++index) {
    if (index != 7) strings.Set(index, "text " + std::to_string(index) + " of a language file read whole");
  }
  strings.Set(12, "set again");
  EXPECT_EQ(kept, "Step 7");
  EXPECT_EQ(&kept, &strings[7]);
  EXPECT_EQ(strings[12], "set again");
  EXPECT_EQ(strings[UiStrings::Table_Size - 1], "text 3999 of a language file read whole");
  const UiStrings copy = strings;
  EXPECT_EQ(copy[12], "set again");
  EXPECT_EQ(copy[7], "Step 7");
}

}  // namespace
}  // namespace qm
