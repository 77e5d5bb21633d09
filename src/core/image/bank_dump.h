#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/json/dump_tree.h"

namespace qm::image {

struct BankDescription {
  json::DumpNode tree = json::DumpNode::Object();
  // False when the file holds a parameter block whose stored checksum is not the sum.
  bool checksum_ok = true;
};

// Decodes a bank file, recognised by its size (10496 bank.bin, 2048 bank_ESP32_1.bin,
// 8448 bank_ESP32_2.bin): the parameter block's fields by name, its checksum and address
// layout, every non-empty DALI-2 rule and function rule, every set device flag, and the
// count of reserved bytes that are not 0. Nothing for a file of any other size.
std::optional<BankDescription> Describe_Bank_File(std::span<const std::uint8_t> bytes);

// Where the parameter block starts in a bank file of `file_size` bytes; nothing for a
// file without one (bank_ESP32_2.bin) and for a size that is no bank file's.
std::optional<std::size_t> Parameter_Block_Offset(std::size_t file_size);

}  // namespace qm::image
