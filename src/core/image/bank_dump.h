#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// A value of a table entry (a rule, a function rule, a flag word) as decoded; it is
// written as text only where it is shown.
struct EntryValue {
  enum class Form { None, Whole, Hex32, Hex16, Truth, Real, Name, Channel, FlagBits };
  std::string_view name;
  Form form;
  std::uint64_t whole = 0;  // every form but Real and Name
  float real = 0;
  std::string_view text = {};  // Name

  // Values equal as decoded are written alike, so one left out for it shows no difference;
  // two NaNs of other payloads are not the same, though their texts compare equal.
  bool Same_As(const EntryValue& other) const {
    return form == other.form && whole == other.whole &&
           std::bit_cast<std::uint32_t>(real) == std::bit_cast<std::uint32_t>(other.real) && text == other.text;
  }
};

// The values of an entry in the order its description lists them, one for each name
// whatever the entry holds (a code the vocabulary has no name for has a value of form
// None, which the description leaves out), so that the lists of two entries of one
// table line up; the first is the key that names the entry.
using EntryValues = std::vector<EntryValue>;

// A value as an entry's description holds it: a number, a truth value, a text, a list
// of flag names; an empty text for a value of form None, which no description holds.
json::DumpNode Value_Node(const EntryValue& value);

// An entry as its description holds it: an object of its values but those of form None.
json::DumpNode Entry_Node(const EntryValues& values);

// What a comparison of two bank files of one kind is told, in the order in which their
// descriptions hold it, of the parts whose bytes differ. The parts both hold alike,
// the file's name and size among them, are left out.
class DifferingParts {
 public:
  virtual ~DifferingParts() = default;
  // A member of the descriptions that differs, described on each side: the parameter
  // block, the count of reserved bytes that are not 0.
  virtual void Member(std::string_view name, const json::DumpNode& a, const json::DumpNode& b) = 0;
  // Entry `key` of table `table` ("dali2_rules", "function_rules", "device_flags"), of
  // other bytes in the two files: its values on each side that holds it, nothing on a
  // side where it is all 0 (and so no entry).
  virtual void Entry(std::string_view table, std::size_t key, const EntryValues* a, const EntryValues* b) = 0;
};

// Tells `parts` where two bank files of one kind differ; false, telling nothing, for
// files of another or of different sizes.
bool Find_Differing_Parts(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, DifferingParts& parts);

// Where the parameter block starts in a bank file of `file_size` bytes; nothing for a
// file without one (bank_ESP32_2.bin) and for a size that is no bank file's.
std::optional<std::size_t> Parameter_Block_Offset(std::size_t file_size);

}  // namespace qm::image
