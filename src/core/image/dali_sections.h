#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string_view>

#include "core/vocabulary/dali_schema.h"

namespace qm::image {

class ParameterBlock;

inline constexpr std::size_t kDali2RuleEntries = 256;
inline constexpr std::size_t kDali2RuleEntrySize = 20;
inline constexpr std::size_t kDali2RuleTableSize = kDali2RuleEntries * kDali2RuleEntrySize;  // 5120
inline constexpr std::size_t kFunctionRuleEntries = 256;
inline constexpr std::size_t kFunctionRuleEntrySize = 12;
inline constexpr std::size_t kFunctionRuleTableSize = kFunctionRuleEntries * kFunctionRuleEntrySize;  // 3072
inline constexpr std::size_t kDeviceFlagWords = 81;  // channel codes 0 to 80
inline constexpr std::size_t kDeviceFlagsSize = 256;
inline constexpr std::size_t kDaliDevices = 64;

// Bits of a device flag word.
inline constexpr std::uint16_t kDeviceEnabled = 0x8000;
inline constexpr std::uint16_t kRecallOldValue = 0x0010;
inline constexpr std::uint16_t kRecallMinMax = 0x0008;
inline constexpr std::uint16_t kMinMaxValue = 0x0004;
inline constexpr std::uint16_t kStartBreak = 0x0001;

// The fields packed into the first word of a DALI-2 rule entry, each already cut to the
// width it keeps before packing.
struct PackedRuleFields {
  std::uint8_t instance = 0;
  std::uint8_t channel_number = 0;
  std::uint8_t type_code = 0;
  std::uint8_t device_sensor = 0;  // 1 sensor, 0 device
  std::uint16_t event_code = 0;
  std::uint8_t two_byte_flags = 0;  // bit 0: the sensor value has two bytes
};

// instance + channel * 2^8 + type * 2^14 + device/sensor * 2^18 + event * 2^19 + flags * 2^29,
// modulo 2^32. The shifted values are added, not masked: a value wider than its bits
// carries into the fields above, as the converter's firmware reads them.
std::uint32_t Pack_Rule_Word(const PackedRuleFields& fields);
// The fields as the converter reads them back out of the word (bits 0-7, 8-13, 14-17,
// 18, 19-28, 29).
PackedRuleFields Unpack_Rule_Word(std::uint32_t word);

struct Dali2RuleEntry {
  std::uint32_t packed_word = 0;
  std::uint32_t send_time_ms = 0;
  std::uint32_t time_out_ms = 0;
  std::uint16_t position = 0;
  std::uint8_t command = 0;
  std::uint32_t function_rule = 0;  // 0: none
};

struct FunctionRuleEntry {
  std::uint8_t next_function_rule = 0;  // 0: none
  std::uint8_t function_code = 0;
  std::uint8_t condition_code = 0;
  float value = 0;
  std::uint8_t channel_code = 0;
  std::uint8_t brightness = 0;
};

// The DALI sections of the image. Every entry starts all zero.
struct DaliSections {
  std::array<std::uint16_t, kDeviceFlagWords> device_flags{};
  std::array<Dali2RuleEntry, kDali2RuleEntries> rules{};
  std::array<FunctionRuleEntry, kFunctionRuleEntries> functions{};  // entry 0 stands for no function
};

// The texts of one device's elements (dali::DeviceElement order); nothing for a missing
// element or one that holds more than text.
using DeviceTexts = std::array<std::optional<std::string_view>, dali::kDeviceElementCount>;

// The flag word of a device whose elements hold `texts`, as Read_Device_Flags compiles it.
std::uint16_t Device_Flag_Word(const DeviceTexts& texts);

// Device file to flag words 0 to 63; clears the two words of `block` that this step owns.
// The root is the first top-level element; its name is not compared.
void Read_Device_Flags(const pugi::xml_document* dali_access, DaliSections& sections, ParameterBlock& block);

// Enabled rules of the DALI-2 file into the rule table, in file order; sets the block's
// Dali2RuleCount and, when a rule has a usable position, Dali2PositionSpan. Enabled rules
// beyond the 256 entries are ignored and count nowhere.
void Read_Dali2_Rules(const pugi::xml_document* dali2_access, DaliSections& sections, ParameterBlock& block);

// Function rules 1 to 255 of the DALI-2 file into entries 1 to 255; further rows are ignored.
void Read_Function_Rules(const pugi::xml_document* dali2_access, DaliSections& sections);

// Section writers: each appends its section to `image` at `position` and returns the
// position after it (unchanged when the section does not fit).
std::size_t Serialise_Rule_Table(const DaliSections& sections, std::span<std::uint8_t> image, std::size_t position);
std::size_t Serialise_Function_Table(const DaliSections& sections, std::span<std::uint8_t> image, std::size_t position);
std::size_t Serialise_Device_Flags(const DaliSections& sections, std::span<std::uint8_t> image, std::size_t position);

// Decoders of the serialised sections (each span exactly one section).
Dali2RuleEntry Decode_Rule_Entry(std::span<const std::uint8_t> table, std::size_t entry);
FunctionRuleEntry Decode_Function_Entry(std::span<const std::uint8_t> table, std::size_t entry);
std::uint16_t Decode_Flag_Word(std::span<const std::uint8_t> flags_section, std::size_t channel_code);

}  // namespace qm::image
