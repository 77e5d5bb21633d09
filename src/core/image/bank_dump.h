#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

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

// The two sides of a comparison of bank files of one kind, decoded as above but for the
// parts both hold alike: the parameter block, the rule and function entries and the
// flag words with equal bytes are left out, and an entry or flag word that both hold
// with other bytes keeps only its key (its first value) and the values that differ, so
// the two descriptions differ exactly where the full ones do. Nothing for files of
// another or of different sizes.
std::optional<std::pair<BankDescription, BankDescription>> Describe_Differing_Parts(std::span<const std::uint8_t> a,
                                                                                     std::span<const std::uint8_t> b);

// Where the parameter block starts in a bank file of `file_size` bytes; nothing for a
// file without one (bank_ESP32_2.bin) and for a size that is no bank file's.
std::optional<std::size_t> Parameter_Block_Offset(std::size_t file_size);

}  // namespace qm::image
