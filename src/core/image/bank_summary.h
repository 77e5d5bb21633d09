#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/image/compile.h"

namespace qm::image {

// What identifies one bank file: its size, the CRC-32 of all its bytes (as eight
// upper-case hex digits) and, for a file that holds a parameter block, the block's
// stored checksum as `dump` shows it.
struct BankFileSummary {
  std::string name;
  std::size_t size = 0;
  std::string crc32;
  std::optional<std::uint32_t> block_checksum;

  bool operator==(const BankFileSummary&) const = default;
};

// CRC-32 (the polynomial of zlib and Ethernet) of `bytes`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The summary of a bank file named `name`; the block checksum is looked up where the
// file's size says it holds a parameter block.
BankFileSummary Summarise_Bank_File(std::string name, std::span<const std::uint8_t> bytes);

// bank.bin, bank_ESP32_1.bin, bank_ESP32_2.bin in this order.
std::array<BankFileSummary, 3> Summarise_Banks(const image::BankImages& images);

}  // namespace qm::image
