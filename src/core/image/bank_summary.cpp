#include "core/image/bank_summary.h"

#include <array>

#include "core/base/number_text.h"
#include "core/image/bank_dump.h"
#include "core/image/byte_order.h"
#include "core/image/parameter_block.h"

namespace qm::image {

// The CRC-32 (reflected polynomial 0xEDB88320) of each byte value, for a byte at a time.
constexpr std::array<std::uint32_t, 256> kCrc32Table = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t value = 0; value < 256; ++value) {
    std::uint32_t crc = value;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    table[value] = crc;
  }
  return table;
}();

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = (crc >> 8) ^ kCrc32Table[(crc ^ byte) & 0xFFu];
  return ~crc;
}

BankFileSummary Summarise_Bank_File(std::string name, std::span<const std::uint8_t> bytes) {
  BankFileSummary summary;
  summary.name = std::move(name);
  summary.size = bytes.size();
  summary.crc32 = text::Hex_Text(Crc32(bytes), 8);
  if (const std::optional<std::size_t> block = image::Parameter_Block_Offset(bytes.size())) {
    summary.block_checksum = image::Read_Le(bytes, *block + image::kChecksumOffset, 4);
  }
  return summary;
}

std::array<BankFileSummary, 3> Summarise_Banks(const image::BankImages& images) {
  return {Summarise_Bank_File(image::kBankFileName, images.Bank),
          Summarise_Bank_File(image::kEsp32_1FileName, images.Esp32_1),
          Summarise_Bank_File(image::kEsp32_2FileName, images.Esp32_2)};
}

}  // namespace qm::image
