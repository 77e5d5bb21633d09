#include "core/image/parameter_block.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

#include "core/base/build_identity.h"
#include "core/image/byte_order.h"
#include "core/image/number_text.h"
#include "core/image/project_documents.h"
#include "core/platform/xml_document.h"

namespace qm::image {
namespace {

constexpr bool Fields_Are_Ordered_And_Inside_Block() {
  std::size_t end = 0;
  for (const ParameterField& field : kParameterFields) {
    if (field.offset < end || field.width == 0 || field.width > 8) return false;
    end = field.offset + field.width;
  }
  return end == kParameterBlockSize && kParameterFields.back().offset == kChecksumOffset;
}
static_assert(Fields_Are_Ordered_And_Inside_Block(), "parameter fields overlap or leave the block");

// The rate list of the communication file: position to bit/s. Position 5 is 37400, as
// the converter's firmware expects; 7 and every position outside the list give 115200.
constexpr std::array<std::uint32_t, 8> kBaudRates{1200, 2400, 4800, 9600, 19200, 37400, 57600, 115200};

std::uint32_t Baud_Rate_Of_Position(std::int32_t position) {
  if (position < 0 || position >= static_cast<std::int32_t>(kBaudRates.size())) return kBaudRates.back();
  return kBaudRates[static_cast<std::size_t>(position)];
}

class CommFile {
 public:
  explicit CommFile(pugi::xml_node root) : root_(root) {}

  std::optional<std::string> Text(const char* name) const { return xml::Child_Text(root_, name); }

  bool Text_Is(const char* name, std::string_view expected) const {
    const std::optional<std::string> text = Text(name);
    return text && *text == expected;
  }

  // The element parsed as a signed 32-bit integer; `fallback` when missing or unusable.
  std::int32_t Integer(const char* name, std::int32_t fallback) const {
    const std::optional<std::string> text = Text(name);
    if (!text) return fallback;
    return Parse_Whole_Number(*text).value_or(fallback);
  }

  std::array<std::int32_t, 4> Octets(const std::array<const char*, 4>& names,
                                     const std::array<std::int32_t, 4>& fallbacks) const {
    std::array<std::int32_t, 4> octets{};
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = Integer(names[i], fallbacks[i]);
    return octets;
  }

 private:
  pugi::xml_node root_;
};

void Read_Comm_File(const CommFile& file, ParameterBlock& block) {
  block.Set_Text(kSoftwareVersionText, kSoftwareVersion);
  block.Set_Octets(kIpAddress, file.Octets({"MTCPs_IP1", "MTCPs_IP2", "MTCPs_IP3", "MTCPs_IP4"}, {192, 168, 0, 10}));
  block.Set_Octets(kSubnetMask,
                   file.Octets({"MTCPs_SUB1", "MTCPs_SUB2", "MTCPs_SUB3", "MTCPs_SUB4"}, {255, 255, 255, 0}));
  // Without a gateway the octets are all 255; only a missing element or exactly "0" means none.
  const bool no_gateway = !file.Text("MTCPs_EN_GAT") || file.Text_Is("MTCPs_EN_GAT", "0");
  block.Set_Octets(kGatewayAddress, no_gateway ? std::array<std::int32_t, 4>{255, 255, 255, 255}
                                               : file.Octets({"MTCPs_GAT1", "MTCPs_GAT2", "MTCPs_GAT3", "MTCPs_GAT4"},
                                                             {192, 168, 0, 1}));
  block.Set_Integer(kSerialRs232, file.Text_Is("SERIAL_SERIAL", "0") ? 1 : 0);
  block.Set_Integer(kSerialBaudRate, Baud_Rate_Of_Position(file.Integer("SERIAL_BAUDRATE", 7)));
  block.Set_Integer(kSerialParity, static_cast<std::uint32_t>(file.Integer("SERIAL_PARITY", 0)));
  block.Set_Integer(kSerialIdBoard, static_cast<std::uint32_t>(file.Integer("SERIAL_ID_BOARD", 1)));
  block.Set_Integer(kDaliConsolePort, static_cast<std::uint32_t>(file.Integer("DALI_CONSOLE_PORT", 10001)));
  std::uint32_t options = 0;
  if (file.Text_Is("DALI_DISABLE_SCAN", "1")) options += kDaliScanDisabled;
  if (file.Text_Is("DALI_ENABLE_DALI_2", "1")) options += kDali2Enabled;
  block.Set_Integer(kDaliOptionFlags, options);
  block.Set_Integer(kCommStepWord, 0);
}

}  // namespace

void ParameterBlock::Reset() {
  bytes_.fill(0);
  for (const ParameterField& field : kParameterFields) {
    const bool first_byte_highest = field.kind == FieldKind::Octets || field.kind == FieldKind::Bytes;
    for (std::size_t i = 0; i < field.width; ++i) {
      const std::size_t shift = 8 * (first_byte_highest ? field.width - 1 - i : i);
      bytes_[field.offset + i] = static_cast<std::uint8_t>(field.default_value >> shift);
    }
  }
}

void ParameterBlock::Set_Integer(const ParameterField& field, std::uint32_t value) {
  LittleEndianWriter writer(bytes_, field.offset);
  for (std::size_t i = 0; i < field.width; ++i) writer.Put_U8(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ParameterBlock::Set_Octets(const ParameterField& field, const std::array<std::int32_t, 4>& octets) {
  LittleEndianWriter writer(bytes_, field.offset);
  for (std::size_t i = 0; i < field.width && i < octets.size(); ++i) {
    writer.Put_U8(static_cast<std::uint8_t>(octets[i]));
  }
}

void ParameterBlock::Set_Text(const ParameterField& field, std::string_view text) {
  const std::span<std::uint8_t> field_bytes = std::span(bytes_).subspan(field.offset, field.width);
  std::fill(field_bytes.begin(), field_bytes.end(), std::uint8_t{0});
  std::copy_n(text.begin(), std::min(text.size(), field_bytes.size()), field_bytes.begin());
}

void ParameterBlock::Set_Addresses(const SectionAddresses& addresses) {
  Set_Integer(kWebFilesAddress, addresses.web_files);
  Set_Integer(kDaliDeviceFlagsAddress, addresses.dali_device_flags);
  Set_Integer(kDali2RuleTableAddress, addresses.dali2_rule_table);
  Set_Integer(kFunctionRuleTableAddress, addresses.function_rule_table);
}

std::uint32_t ParameterBlock::Integer(const ParameterField& field) const {
  return Read_Le(bytes_, field.offset, std::min<std::size_t>(field.width, 4));
}

std::size_t ParameterBlock::Serialise(std::span<std::uint8_t> image, std::size_t position) {
  Set_Integer(kBlockChecksum, Block_Checksum(bytes_));
  LittleEndianWriter writer(image, position);
  writer.Put_Bytes(bytes_);
  return writer.Position();
}

std::uint32_t Block_Checksum(std::span<const std::uint8_t> block) {
  const std::span<const std::uint8_t> summed = block.first(std::min(block.size(), kChecksumOffset));
  return std::accumulate(summed.begin(), summed.end(), std::uint32_t{0});
}

void Read_Comm_Parameters(const pugi::xml_document* par_gen, ParameterBlock& block) {
  block.Set_Addresses(kBankAddresses);
  if (par_gen != nullptr) Read_Comm_File(CommFile(Root_Element(*par_gen)), block);
}

}  // namespace qm::image
