#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <span>
#include <string_view>

namespace qm::image {

inline constexpr std::size_t kParameterBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;

// How a field's bytes are read: integers are unsigned little-endian; octets are a dotted
// group stored first octet first; text is ASCII, zero-padded; bytes are a plain list.
enum class FieldKind { Unsigned, Address, Flags, Octets, Text, Bytes };

// One field of the parameter block. `default_value` is the integer for the integer kinds;
// for octets and bytes it holds the bytes first to last, the first in the highest byte.
struct ParameterField {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  FieldKind kind;
  std::uint64_t default_value;
};

inline constexpr ParameterField kSerialIdBoard{"SerialIdBoard", 24, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kIpAddress{"IpAddress", 40, 4, FieldKind::Octets, 0xC0A802CD};
inline constexpr ParameterField kSubnetMask{"SubnetMask", 44, 4, FieldKind::Octets, 0xFFFFFF00};
inline constexpr ParameterField kGatewayAddress{"GatewayAddress", 48, 4, FieldKind::Octets, 0xFFFFFFFF};
inline constexpr ParameterField kDaliConsolePort{"DaliConsolePort", 56, 2, FieldKind::Unsigned, 10001};
inline constexpr ParameterField kDali2PositionSpan{"Dali2PositionSpan", 120, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kSerialBaudRate{"SerialBaudRate", 400, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kSerialParity{"SerialParity", 424, 1, FieldKind::Unsigned, 0};
inline constexpr ParameterField kSerialRs232{"SerialRs232", 1520, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kDaliDeviceFlagsAddress{"DaliDeviceFlagsAddress", 1532, 4, FieldKind::Address, 0};
inline constexpr ParameterField kDali2RuleCount{"Dali2RuleCount", 1576, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kDali2RuleTableAddress{"Dali2RuleTableAddress", 1580, 4, FieldKind::Address, 0};
inline constexpr ParameterField kFunctionRuleTableAddress{"FunctionRuleTableAddress", 1600, 4, FieldKind::Address, 0};
inline constexpr ParameterField kSoftwareVersionText{"SoftwareVersionText", 1644, 8, FieldKind::Text, 0};
inline constexpr ParameterField kWebFilesAddress{"WebFilesAddress", 1804, 4, FieldKind::Address, 0};
// Cleared by the device step and by the communication step; always 0 in this model.
inline constexpr ParameterField kDeviceStepWord1{"Reserved_1844", 1844, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kDeviceStepWord2{"Reserved_1848", 1848, 4, FieldKind::Unsigned, 0};
inline constexpr ParameterField kCommStepWord{"Reserved_1888", 1888, 4, FieldKind::Unsigned, 0};
// Bit 16: DALI scan disabled; bit 17: DALI-2 enabled.
inline constexpr ParameterField kDaliOptionFlags{"DaliOptionFlags", 1892, 4, FieldKind::Flags, 0};
inline constexpr ParameterField kBlockChecksum{"BlockChecksum", kChecksumOffset, 4, FieldKind::Unsigned, 0};

inline constexpr std::uint32_t kDaliScanDisabled = 0x10000;
inline constexpr std::uint32_t kDali2Enabled = 0x20000;

// Every field of the block in offset order: the ones this model sets and the ones
// reserved for other models of the product line, which keep their defaults. Bytes
// outside every field are 0. The encoder and the decoder both work from this table.
inline constexpr std::array kParameterFields{
    ParameterField{"Reserved_0000", 0, 4, FieldKind::Unsigned, 125000},
    ParameterField{"Reserved_0004", 4, 4, FieldKind::Unsigned, 125000},
    ParameterField{"Reserved_0012", 12, 4, FieldKind::Unsigned, 9600},
    ParameterField{"Reserved_0016", 16, 2, FieldKind::Unsigned, 8},
    kSerialIdBoard,
    kIpAddress,
    kSubnetMask,
    kGatewayAddress,
    ParameterField{"Reserved_0052", 52, 2, FieldKind::Unsigned, 10000},
    ParameterField{"Reserved_0054", 54, 2, FieldKind::Unsigned, 10001},
    kDaliConsolePort,
    kDali2PositionSpan,
    kSerialBaudRate,
    ParameterField{"Reserved_0404", 404, 4, FieldKind::Unsigned, 38400},
    kSerialParity,
    ParameterField{"Reserved_0431", 431, 1, FieldKind::Unsigned, 1},
    ParameterField{"Reserved_0436", 436, 8, FieldKind::Bytes, 0x0808080808080808},
    ParameterField{"Reserved_0460", 460, 2, FieldKind::Unsigned, 3671},
    ParameterField{"Reserved_0468", 468, 2, FieldKind::Unsigned, 50000},
    ParameterField{"Reserved_0470", 470, 2, FieldKind::Unsigned, 50001},
    ParameterField{"Reserved_0472", 472, 2, FieldKind::Unsigned, 50002},
    ParameterField{"Reserved_0478", 478, 2, FieldKind::Unsigned, 512},
    kSerialRs232,
    kDaliDeviceFlagsAddress,
    kDali2RuleCount,
    kDali2RuleTableAddress,
    kFunctionRuleTableAddress,
    kSoftwareVersionText,
    kWebFilesAddress,
    kDeviceStepWord1,
    kDeviceStepWord2,
    kCommStepWord,
    kDaliOptionFlags,
    ParameterField{"Reserved_1896", 1896, 4, FieldKind::Unsigned, 6000},
    ParameterField{"Reserved_1900", 1900, 4, FieldKind::Unsigned, 100},
    kBlockChecksum,
};

// Where the converter finds its tables and web pages, for one flash layout.
struct SectionAddresses {
  std::uint32_t dali2_rule_table, function_rule_table, dali_device_flags, web_files;
};
inline constexpr SectionAddresses kBankAddresses{0x66000, 0x67400, 0x68800, 0xC0000};
inline constexpr SectionAddresses kEsp32Addresses{0x310000, 0x311400, 0x312000, 0x350000};

// The 2048-byte parameter block of the image.
class ParameterBlock {
 public:
  ParameterBlock() { Reset(); }

  // Every field of the table to its default, every other byte to 0.
  void Reset();

  // Stores the low bytes of `value` that fit the field's width (cut, never checked).
  void Set_Integer(const ParameterField& field, std::uint32_t value);
  // Stores one byte per octet, first octet first, each cut to 8 bits.
  void Set_Octets(const ParameterField& field, const std::array<std::uint32_t, 4>& octets);
  // Clears the field, then stores the characters from its first byte on (cut to its width).
  void Set_Text(const ParameterField& field, std::string_view text);
  void Set_Addresses(const SectionAddresses& addresses);

  std::uint32_t Integer(const ParameterField& field) const;
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // Computes the checksum into the block, then appends the whole block to `image` at
  // `position`; returns the position after it.
  std::size_t Serialise(std::span<std::uint8_t> image, std::size_t position);

 private:
  std::array<std::uint8_t, kParameterBlockSize> bytes_{};
};

// The sum of bytes 0 to 2043 as unsigned bytes (at most 521220, so it cannot overflow).
std::uint32_t Block_Checksum(std::span<const std::uint8_t> block);

// Fills the block from a loaded communication parameter file: the address step first,
// then, when `par_gen` is given, every value with the compiler's fallback. The root is
// the first top-level element; its name is not compared.
void Read_Comm_Parameters(const pugi::xml_document* par_gen, ParameterBlock& block);

}  // namespace qm::image
