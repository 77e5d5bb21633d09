/*
 * Builds the short identity of a bank file: name, size, CRC-32 and the stored checksum of its
 * parameter block. The CRC runs over the whole file with tables built at compile time, while the
 * block checksum is read from the file as it stands and not computed again.
 */
#include "core/image/bank_summary.h"

#include <array>

#include "core/base/number_text.h"
#include "core/image/bank_dump.h"
#include "core/image/byte_order.h"
#include "core/image/parameter_block.h"

namespace qm::image {

// The CRC-32 (reflected polynomial 0xEDB88320) tables for eight bytes at a time: table 0
// holds the CRC of each byte value, table k that of the value followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> kCrc32Tables = [] {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (std::uint32_t value = 0; value < 256; ++value) {
    std::uint32_t crc = value;
    // 0u - 1u has all bits set and 0u - 0u none, so the polynomial is applied just when the lowest
    // bit is 1, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    tables[0][value] = crc;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::size_t value = 0; value < 256; ++value) {
      // One single-byte step with a zero byte as input, taken from the entry of the table before.
      tables[k][value] = (tables[k - 1][value] >> 8) ^ tables[0][tables[k - 1][value] & 0xFFu];
    }
  }
  return tables;
}();

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  const auto& t = kCrc32Tables;
  std::uint32_t crc = 0xFFFFFFFFu;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint32_t low = crc ^ (std::uint32_t{bytes[i]} | std::uint32_t{bytes[i + 1]} << 8 |
                                     std::uint32_t{bytes[i + 2]} << 16 | std::uint32_t{bytes[i + 3]} << 24);
    // The first byte has seven more behind it and so uses table 7; the last uses table 0.
    crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
          t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
  }
  // Takes the 0 to 7 bytes left over: of 20 bytes, two rounds above take 16 and this takes 4.
  for (; i < bytes.size(); ++i) crc = (crc >> 8) ^ t[0][(crc ^ bytes[i]) & 0xFFu];
  // Empty input skips both loops and gives 0.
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
