#include "core/image/bank_summary.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qm::image {
namespace {

std::uint32_t Crc32_Of(std::string_view text) {
  return Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The CRC-32 every zip and PNG tool computes (the check values of the standard).
TEST(BankSummary, Crc32IsTheStandardOne) {
  EXPECT_EQ(Crc32_Of(""), 0x00000000u);
  EXPECT_EQ(Crc32_Of("a"), 0xE8B7BE43u);
  EXPECT_EQ(Crc32_Of("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32_Of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(Crc32_Of(std::string_view("\xFF\x00\x80", 3)), 0xAC616EDFu);
  EXPECT_EQ(Summarise_Bank_File("bank.bin", {}).crc32, "00000000");
}

}  // namespace
}  // namespace qm::image
