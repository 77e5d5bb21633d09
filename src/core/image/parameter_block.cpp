/*
 * Fills the converter's 2048-byte parameter block and writes it into the image. Reset lays down
 * the defaults of the field table, then the setters overwrite single fields at the offset and
 * width their descriptor gives. Read_Comm_Parameters stores the section addresses and, if a
 * communication file is present, its values, read through CommFile with a fallback for each
 * element. Serialise comes last, because the checksum must cover the final bytes.
 */
#include "core/image/parameter_block.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

#include "core/base/build_identity.h"
#include "core/base/text.h"
#include "core/image/byte_order.h"
#include "core/image/project_documents.h"
#include "core/platform/xml_document.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm::image {
namespace {

// Walks the table at compile time: each field must start at or after the end of the one before,
// and the last must be the checksum, ending at byte 2048. Widths stop at 8 because a default value
// holds 64 bits.
constexpr bool Fields_Are_Ordered_And_Inside_Block() {
  std::size_t end = 0;
  for (const ParameterField& field : kParameterFields) {
    if (field.offset < end || field.width == 0 || field.width > 8) return false;
    end = field.offset + field.width;
  }
  return end == kParameterBlockSize && kParameterFields.back().offset == kChecksumOffset;
}
static_assert(Fields_Are_Ordered_And_Inside_Block(), "parameter fields overlap or leave the block");

// The rate of a list text: 115200 (the last item) for a text that selects no item.
std::uint32_t Baud_Rate_Of(const std::optional<std::string>& text) {
  const std::optional<int> position = text ? List_Position(*text, static_cast<int>(kBaudRates.size())) : std::nullopt;
  // Both cases must be caught before the position is used as an index below.
  if (!position || *position == kNoSelection) return kBaudRates.back();
  return kBaudRates[static_cast<std::size_t>(*position)];
}

// Reads elements below one root node; a missing element shows up as an empty optional in Text, and
// each caller decides what that means.
class CommFile {
 public:
  explicit CommFile(pugi::xml_node root) : root_(root) {}

  std::optional<std::string> Text(ParGenField field) const { return xml::Child_Text(root_, Element_Name(field)); }

  // A missing element counts as not set, and so does a text that Read_Flag reports as anything
  // other than Set.
  bool Flag_Is_Set(ParGenField field) const {
    const std::optional<std::string> text = Text(field);
    return text && Read_Flag(*text) == FlagText::Set;
  }

  // The low 32 bits of the element's whole number, whatever its width (each field
  // keeps the low bits it has room for); `fallback` when missing or not a whole number.
  std::uint32_t Integer(ParGenField field, std::uint32_t fallback) const {
    const std::optional<std::string> text = Text(field);
    if (!text) return fallback;
    return static_cast<std::uint32_t>(text::Low_Bits_Or(*text, 32, fallback));
  }

  // The four elements must be consecutive in ParGenField, since the later ones are reached by
  // adding 1 to 3 to the first. Each octet has its own fallback, so one missing element leaves the
  // other three as read.
  std::array<std::uint32_t, 4> Octets(ParGenField first, const std::array<std::uint32_t, 4>& fallbacks) const {
    std::array<std::uint32_t, 4> octets{};
    for (std::size_t i = 0; i < octets.size(); ++i) {
      octets[i] = Integer(static_cast<ParGenField>(first + i), fallbacks[i]);
    }
    return octets;
  }

 private:
  pugi::xml_node root_;
};

// Without a gateway the octets are all 255; only a missing element or exactly "0"
// means none, so a text that the window shows as an unticked box (such as "yes")
// keeps the octets.
bool Gateway_In_Use(const CommFile& file) {
  const std::optional<std::string> text = file.Text(kGatewayEnabled);
  return text && Read_Flag(*text) != FlagText::Clear;
}

// RS232 only for a text that selects the first item, as the window shows it; RS485
// for a missing element and any other text.
bool Is_Rs232(const CommFile& file) {
  const std::optional<std::string> text = file.Text(kSerialLine);
  return text && List_Position(*text, static_cast<int>(kSerialLineItems.size())) == kRs232Position;
}

void Read_Comm_File(const CommFile& file, ParameterBlock& block) {
  block.Set_Text(kSoftwareVersionText, kSoftwareVersion);
  block.Set_Octets(kIpAddress, file.Octets(kIp1, {192, 168, 0, 10}));
  block.Set_Octets(kSubnetMask, file.Octets(kSub1, {255, 255, 255, 0}));
  block.Set_Octets(kGatewayAddress, Gateway_In_Use(file) ? file.Octets(kGat1, {192, 168, 0, 1})
                                                         : std::array<std::uint32_t, 4>{255, 255, 255, 255});
  block.Set_Integer(kSerialRs232, Is_Rs232(file) ? 1 : 0);
  block.Set_Integer(kSerialBaudRate, Baud_Rate_Of(file.Text(kBaudRate)));
  block.Set_Integer(kSerialParity, file.Integer(kParity, 0));
  block.Set_Integer(kSerialIdBoard, file.Integer(kIdBoard, 1));
  // The field has two bytes, so a larger number keeps its low 16 bits: 65616 is stored as 80.
  block.Set_Integer(kDaliConsolePort, file.Integer(kConsolePort, 10001));
  // The two options are separate bits, so adding them equals combining them; both together give
  // 0x30000.
  std::uint32_t options = 0;
  if (file.Flag_Is_Set(kDisableScan)) options += kDaliScanDisabled;
  if (file.Flag_Is_Set(kEnableDali2)) options += kDali2Enabled;
  block.Set_Integer(kDaliOptionFlags, options);
  block.Set_Integer(kCommStepWord, 0);
}

}  // namespace

void ParameterBlock::Reset() {
  bytes_.fill(0);
  for (const ParameterField& field : kParameterFields) {
    const bool first_byte_highest = field.kind == FieldKind::Octets || field.kind == FieldKind::Bytes;
    for (std::size_t i = 0; i < field.width; ++i) {
      // Octets and bytes take the highest byte first: 0xC0A802CD is stored as 192, 168, 2, 205.
      // The other kinds take the lowest first: 125000 (0x1E848) is stored as 48 E8 01 00 in hex.
      const std::size_t shift = 8 * (first_byte_highest ? field.width - 1 - i : i);
      bytes_[field.offset + i] = static_cast<std::uint8_t>(field.default_value >> shift);
    }
  }
}

// The field may be at most four bytes wide, because shifting a 32-bit value by 32 or more is
// undefined.
void ParameterBlock::Set_Integer(const ParameterField& field, std::uint32_t value) {
  LittleEndianWriter writer(bytes_, field.offset);
  for (std::size_t i = 0; i < field.width; ++i) writer.Put_U8(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ParameterBlock::Set_Octets(const ParameterField& field, const std::array<std::uint32_t, 4>& octets) {
  LittleEndianWriter writer(bytes_, field.offset);
  for (std::size_t i = 0; i < field.width && i < octets.size(); ++i) {
    writer.Put_U8(static_cast<std::uint8_t>(octets[i]));
  }
}

void ParameterBlock::Set_Text(const ParameterField& field, std::string_view text) {
  const std::span<std::uint8_t> field_bytes = std::span(bytes_).subspan(field.offset, field.width);
  // Clearing first removes the tail of a longer earlier text. A text that fills the field leaves
  // no zero at its end.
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
  // Four bytes are the most the result can hold, so a wider field is read only in part.
  return Read_Le(bytes_, field.offset, std::min<std::size_t>(field.width, 4));
}

std::size_t ParameterBlock::Serialise(std::span<std::uint8_t> image, std::size_t position) {
  // The checksum field lies outside the summed range, so serialising an unchanged block again
  // gives the same sum.
  Set_Integer(kBlockChecksum, Block_Checksum(bytes_));
  LittleEndianWriter writer(image, position);
  writer.Put_Bytes(bytes_);
  return writer.Position();
}

std::uint32_t Block_Checksum(std::span<const std::uint8_t> block) {
  // The limit keeps first() valid for a span shorter than the checksum offset.
  const std::span<const std::uint8_t> summed = block.first(std::min(block.size(), kChecksumOffset));
  return std::accumulate(summed.begin(), summed.end(), std::uint32_t{0});
}

// Does not call Reset, so fields set by other steps survive. A caller that needs another flash
// layout must call Set_Addresses afterwards, since this stores kBankAddresses.
void Read_Comm_Parameters(const pugi::xml_document* par_gen, ParameterBlock& block) {
  block.Set_Addresses(kBankAddresses);
  if (par_gen != nullptr) Read_Comm_File(CommFile(Root_Element(*par_gen)), block);
}

}  // namespace qm::image
