/*
 * Checks the built-in interface texts that Init_Lang_Table puts into a UiStrings table. One list
 * of index ranges says which entries must carry words, and a second list pins the exact form of
 * entries whose blanks, quotes or patterns matter. Every test fills a table of its own, so none
 * depends on the order in which they run.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/i18n/language_file.h"

namespace qm {
namespace {

// The indices that carry a text of their own in this converter's windows; all
// others must be the single blank that joins nothing.
std::set<int> Indices_With_Text() {
  // Both ends of a pair belong to the range: {806, 806} is the single index 806, and {0, 26} gives
  // 27 indices. The order of the pairs does not matter, because the set sorts them.
  const std::pair<int, int> ranges[] = {
      {0, 26},       {100, 110},    {200, 207},    {300, 321},    {400, 403},    {405, 407},    {409, 410},
      {424, 439},    {463, 466},    {468, 480},    {1225, 1229},  {1290, 1293},  {1852, 1854},  {1872, 1873},
      {600, 673},    {758, 759},    {762, 763},    {802, 803},    {806, 806},    {814, 824},    {832, 837},
      {900, 902},    {2500, 2505},  {2507, 2510},  {2513, 2519},  {2521, 2524},  {2527, 2536},  {2539, 2566}};
  std::set<int> indices;
  for (const auto& [first, last] : ranges) {
    for (int index = first; index <= last; ++index) indices.insert(index);
  }
  return indices;
}

TEST(BuiltinTexts, ExactlyTheTextsOfTheLiveWindowsAreSetAndEveryOtherIndexIsABlank) {
  UiStrings strings;
  Init_Lang_Table(strings);
  const std::set<int> with_text = Indices_With_Text();
  for (int index = 0; index < UiStrings::Lang_Str_Count; ++index) {
    if (with_text.count(index)) {
      EXPECT_NE(strings[index], " ") << "index " << index;
      EXPECT_FALSE(strings[index].empty()) << "index " << index;
    } else {
      EXPECT_EQ(strings[index], " ") << "index " << index;
    }
  }
}

// Texts whose blanks, doubled blanks, quotes and patterns are easy to lose.
TEST(BuiltinTexts, TextsThatAreJoinedOrFilledKeepTheirExactForm) {
  // The device entries run in step with their number, index 610 + n for device n, so 673 must name
  // device 63. Indices 27 and 2799 lie outside the ranges above and stand for the blanks.
  const std::pair<int, const char*> cases[] = {
      {9, "None Configuration Opened "},
      {11, "Opened Configuration of the Converter : "},
      {304, "Selected Language : "},
      {305, "Page "},
      {306, " / "},
      {317, " to "},
      {463, " DALI "},
      {468, " Ethernet "},
      {1225, " Serial "},
      {601, "Select the DALI Device Present in the  Network"},
      {610, "DALI ID Device 0"},
      {619, "DALI ID Device 9"},
      {673, "DALI ID Device 63"},
      {472, "Error Ethernet!! IP Address 4 must be between 0 and 255"},
      {480, "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255"},
      {2535, "Set Access - Error Row %d!! Position Must be Between 0 and %d"},
      {2565, "Function - Error Row %d!! Condition for this Event / Value must be \"NAND Logic with Value\""},
      {202, "List of Avaliable Configurations"},
      {837, "Error!!! Check the Ip Address"},
      {1873, "Select the Serial Port to use"},
      {27, " "},
      {2799, " "},
  };
  UiStrings strings;
  Init_Lang_Table(strings);
  for (const auto& [index, text] : cases) {
    EXPECT_EQ(strings[index], text) << "index " << index;
    EXPECT_EQ(Builtin_Text(index), text) << "index " << index;
  }
}

TEST(BuiltinTexts, InitReplacesEveryEntryThatALanguageChanged) {
  UiStrings strings;
  // 836 has a built-in text and 27 is a blank, so the test shows that both kinds are put back.
  strings.Set(836, "Nicht gefunden");
  strings.Set(27, "left over");
  Init_Lang_Table(strings);
  EXPECT_EQ(strings[836], "Device Not Found!");
  EXPECT_EQ(strings[27], " ");
}

}  // namespace
}  // namespace qm
