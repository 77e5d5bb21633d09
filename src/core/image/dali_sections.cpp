#include "core/image/dali_sections.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/text.h"
#include "core/image/byte_order.h"
#include "core/image/parameter_block.h"
#include "core/image/project_documents.h"
#include "core/platform/xml_document.h"
#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/dali_vocabulary.h"

namespace qm::image {
namespace {

// The text of a device element as the compiler compares it: one piece of text, as the
// window writes it, in place; any other plain content joined into `joined`; nothing for a
// missing element or one holding more than text.
std::optional<std::string_view> Element_Text_Of(pugi::xml_node element, std::string& joined) {
  const pugi::xml_node only = element.first_child();
  if (element.type() == pugi::node_element && only.type() == pugi::node_pcdata && !only.next_sibling()) {
    return only.value();
  }
  std::optional<std::string> text = xml::Element_Text(element);
  if (!text) return std::nullopt;
  joined = std::move(*text);
  return joined;
}

std::uint16_t Flag_Word(const std::array<pugi::xml_node, dali::kDeviceElementCount>& elements) {
  std::array<std::string, dali::kDeviceElementCount> joined;
  DeviceTexts texts;
  for (std::size_t element = 0; element < dali::kDeviceElementCount; ++element) {
    texts[element] = Element_Text_Of(elements[element], joined[element]);
  }
  return Device_Flag_Word(texts);
}

// The attributes of one DALI-2 row that the compiler reads, found in one pass over the
// row (the first attribute of a name counts, as a lookup by name would find it). A
// missing attribute reads as empty text. The values stay in the document: nothing is
// copied or measured until a field asks for it. The names are literals, as the
// vocabulary's lists of a row's attributes are: each ends with a NUL.
class RowAttributes {
 public:
  static constexpr std::size_t kMaxNames = 13;

  RowAttributes(pugi::xml_node row, std::span<const std::string_view> names)
      : names_(names.first(std::min(names.size(), kMaxNames))) {
    // The window writes the attributes in the order of `names`, so the search for each
    // starts after the name found last.
    std::size_t next = 0;
    for (pugi::xml_attribute attribute = row.first_attribute();; attribute = attribute.next_attribute()) {
      const char* name = attribute.name();
      // Past the last attribute the name reads as empty. Only then is the attribute itself
      // asked whether it is the end: a document built in memory may hold an empty name.
      if (*name == '\0' && !attribute) break;
      const std::size_t slot = Free_Slot_Named(name, next);
      if (slot == names_.size()) continue;
      values_[slot] = attribute.value();
      found_ |= 1U << slot;
      next = slot + 1 == names_.size() ? 0 : slot + 1;
    }
  }

  // `slot` is the position of the name in the list given to the constructor. The text
  // in place in the document, NUL-terminated.
  const char* Value(std::size_t slot) const { return Found(slot) ? values_[slot] : ""; }
  std::string_view Text(std::size_t slot) const { return Value(slot); }
  // The low bits of the text's whole number that a field of `width` bits keeps; 0 when
  // missing or not a whole number.
  std::uint32_t Whole(std::size_t slot, int width) const {
    return static_cast<std::uint32_t>(text::Low_Bits_Or(Text(slot), width, 0));
  }

 private:
  // The slot of `name` among those not yet filled, searched from `from` round to it;
  // names_.size() when none. Both texts end with a NUL: the C library compares them a word
  // at a time, where a loop over the letters took one at a time.
  std::size_t Free_Slot_Named(const char* name, std::size_t from) const {
    for (std::size_t k = 0, i = from; k < names_.size(); ++k, i = i + 1 == names_.size() ? 0 : i + 1) {
      if (!Found(i) && std::strcmp(name, names_[i].data()) == 0) return i;
    }
    return names_.size();
  }

  bool Found(std::size_t slot) const { return (found_ >> slot & 1U) != 0; }

  std::span<const std::string_view> names_;
  // A value counts only once its bit in `found_` is set, so the array needs no clearing.
  std::uint32_t found_ = 0;
  std::array<const char*, kMaxNames> values_;
};

// The rows of one section of the DALI-2 file: its child elements in document order. A
// file without the root DALI2_Access or without the section has no rows.
pugi::xml_object_range<pugi::xml_node_iterator> Section_Rows(const pugi::xml_document* dali2_access,
                                                             const char* section) {
  if (dali2_access == nullptr) return pugi::xml_node().children();
  return xml::Child_Element(xml::Top_Level_Element(*dali2_access, dali::kDali2Root), section).children();
}

struct RuleRead {
  Dali2RuleEntry entry;
  std::optional<std::uint16_t> position;  // set when the position counts towards the span
};

// Each cell is read as the rule table's check reads it (the same functions), so that a
// rule the check accepts is encoded as the window shows it.
RuleRead Read_Rule(const RowAttributes& row) {
  PackedRuleFields fields;
  fields.device_sensor = dali::Dev_Sen_Code(row.Text(dali::kRuleDeviceSensorAttribute));
  fields.type_code = dali::Type_Code(fields.device_sensor, row.Text(dali::kRuleTypeAttribute)).value_or(0);
  fields.channel_number = static_cast<std::uint8_t>(row.Whole(dali::kRuleChannelNumberAttribute, 8));
  fields.instance = static_cast<std::uint8_t>(row.Whole(dali::kRuleInstanceAttribute, 8));
  fields.event_code = dali::Event_Code(row.Text(dali::kRuleEventAttribute));
  if (fields.device_sensor == dali::kSensorCode && dali::Is_Two_Bytes(row.Text(dali::kRuleNumBytesAttribute))) {
    fields.two_byte_flags = 1;
  }

  RuleRead read;
  read.entry.packed_word = Pack_Rule_Word(fields);
  read.entry.send_time_ms = row.Whole(dali::kRuleTimeSendAttribute, 32);
  read.entry.time_out_ms = row.Whole(dali::kRuleTimeOutAttribute, 32);
  const std::optional<text::WholeNumber> position = text::Read_Whole_Number(row.Text(dali::kRulePositionAttribute));
  if (position && !position->negative) read.position = static_cast<std::uint16_t>(position->Low_Bits(16));
  read.entry.position = read.position.value_or(0);
  read.entry.command = static_cast<std::uint8_t>(row.Whole(dali::kRuleCommandAttribute, 8));
  const std::optional<std::int64_t> function = dali::Function_Rule_Number(row.Text(dali::kRuleFunctionAttribute));
  read.entry.function_rule = static_cast<std::uint32_t>(function.value_or(0));
  return read;
}

// The value that is not a number gives 1, as the converter's firmware expects.
constexpr float kValueFallback = 1.0F;

FunctionRuleEntry Read_Function(const RowAttributes& row) {
  FunctionRuleEntry entry;
  entry.function_code = static_cast<std::uint8_t>(
      dali::Find_Code(dali::kFunctionTable, row.Text(dali::kFunctionNameAttribute)).value_or(0));
  entry.condition_code = static_cast<std::uint8_t>(
      dali::Find_Code(dali::kConditionTable, row.Text(dali::kFunctionConditionAttribute)).value_or(0));
  entry.value = dali::Function_Value(row.Text(dali::kFunctionValueAttribute), kValueFallback);
  entry.channel_code = dali::Channel_Code(row.Text(dali::kFunctionChannelAttribute));
  entry.brightness = dali::Brightness_Code(row.Text(dali::kFunctionBrightnessAttribute));
  entry.next_function_rule = static_cast<std::uint8_t>(row.Whole(dali::kFunctionNextAttribute, 8));
  return entry;
}

}  // namespace

std::uint16_t Device_Flag_Word(const DeviceTexts& texts) {
  const auto is = [&](dali::DeviceElement element, std::string_view expected) { return texts[element] == expected; };
  std::uint16_t word = 0;
  if (is(dali::kDeviceEnable, dali::kStoredSet)) word |= kDeviceEnabled;
  if (is(dali::kDeviceRecall, dali::kRecallOldValue)) word |= kRecallOldValue;
  if (is(dali::kDeviceRecall, dali::kRecallMinMax)) word |= kRecallMinMax;
  if (is(dali::kDeviceMinMax, dali::kStoredSet)) word |= kMinMaxValue;
  if (is(dali::kDeviceDimming, dali::kStartBreak)) word |= kStartBreak;
  return word;
}

std::uint32_t Pack_Rule_Word(const PackedRuleFields& fields) {
  std::uint32_t word = fields.instance;
  word += static_cast<std::uint32_t>(fields.channel_number) << 8;
  word += static_cast<std::uint32_t>(fields.type_code) << 14;
  word += static_cast<std::uint32_t>(fields.device_sensor) << 18;
  word += static_cast<std::uint32_t>(fields.event_code) << 19;
  word += static_cast<std::uint32_t>(fields.two_byte_flags) << 29;
  return word;
}

PackedRuleFields Unpack_Rule_Word(std::uint32_t word) {
  PackedRuleFields fields;
  fields.instance = static_cast<std::uint8_t>(word & 0xFF);
  fields.channel_number = static_cast<std::uint8_t>((word >> 8) & 0x3F);
  fields.type_code = static_cast<std::uint8_t>((word >> 14) & 0x0F);
  fields.device_sensor = static_cast<std::uint8_t>((word >> 18) & 0x01);
  fields.event_code = static_cast<std::uint16_t>((word >> 19) & 0x3FF);
  fields.two_byte_flags = static_cast<std::uint8_t>((word >> 29) & 0x01);
  return fields;
}

void Read_Device_Flags(const pugi::xml_document* dali_access, DaliSections& sections, ParameterBlock& block) {
  block.Set_Integer(kDeviceStepWord1, 0);
  block.Set_Integer(kDeviceStepWord2, 0);
  if (dali_access == nullptr) return;
  // One pass over the root's children; the first element of each name counts, as a
  // lookup by name would find it.
  std::array<std::array<pugi::xml_node, dali::kDeviceElementCount>, kDaliDevices> elements{};
  for (pugi::xml_node child : Root_Element(*dali_access).children()) {
    if (child.type() != pugi::node_element) continue;
    const std::optional<dali::DeviceElementName> name = dali::Parse_Device_Element_Name(child.name());
    if (name && !elements[name->device][name->element]) elements[name->device][name->element] = child;
  }
  for (std::size_t device = 0; device < kDaliDevices; ++device) {
    sections.device_flags[device] |= Flag_Word(elements[device]);
  }
}

void Read_Dali2_Rules(const pugi::xml_document* dali2_access, DaliSections& sections, ParameterBlock& block) {
  std::size_t count = 0;
  std::optional<std::uint32_t> span;
  for (pugi::xml_node row : Section_Rows(dali2_access, dali::kRuleSection)) {
    if (count == kDali2RuleEntries) break;
    if (row.type() != pugi::node_element) continue;
    const RowAttributes attributes(row, dali::kRuleAttributes);
    if (!dali::Rule_Is_Enabled(attributes.Text(dali::kRuleEnableAttribute))) continue;
    const RuleRead read = Read_Rule(attributes);
    sections.rules[count++] = read.entry;
    if (read.position) span = std::max<std::uint32_t>(span.value_or(0), *read.position + 1U);
  }
  block.Set_Integer(kDali2RuleCount, static_cast<std::uint32_t>(count));
  if (span) block.Set_Integer(kDali2PositionSpan, *span);
}

void Read_Function_Rules(const pugi::xml_document* dali2_access, DaliSections& sections) {
  sections.functions[0] = FunctionRuleEntry{};
  std::size_t entry = 1;
  for (pugi::xml_node row : Section_Rows(dali2_access, dali::kFunctionSection)) {
    if (entry == kFunctionRuleEntries) break;
    if (row.type() == pugi::node_element)
      sections.functions[entry++] = Read_Function(RowAttributes(row, dali::kFunctionAttributes));
  }
}

std::size_t Serialise_Rule_Table(const DaliSections& sections, std::span<std::uint8_t> image, std::size_t position) {
  LittleEndianWriter writer(image, position);
  for (const Dali2RuleEntry& entry : sections.rules) {
    writer.Put_U32(entry.packed_word);
    writer.Put_U32(entry.send_time_ms);
    writer.Put_U32(entry.time_out_ms);
    writer.Put_U16(entry.position);
    writer.Put_U8(entry.command);
    writer.Put_U8(0);
    writer.Put_U32(entry.function_rule);
  }
  return writer.Ok() ? writer.Position() : position;
}

std::size_t Serialise_Function_Table(const DaliSections& sections, std::span<std::uint8_t> image,
                                     std::size_t position) {
  LittleEndianWriter writer(image, position);
  for (const FunctionRuleEntry& entry : sections.functions) {
    writer.Put_U8(entry.next_function_rule);
    writer.Put_U8(entry.function_code);
    writer.Put_U8(entry.condition_code);
    writer.Put_U8(0);
    writer.Put_F32(entry.value);
    writer.Put_U8(entry.channel_code);
    writer.Put_U8(entry.brightness);
    writer.Put_U16(0);
  }
  return writer.Ok() ? writer.Position() : position;
}

std::size_t Serialise_Device_Flags(const DaliSections& sections, std::span<std::uint8_t> image, std::size_t position) {
  LittleEndianWriter writer(image, position);
  writer.Put_U32(0);
  for (const std::uint16_t word : sections.device_flags) writer.Put_U16(word);
  writer.Put_Zeros(kDeviceFlagsSize - 4 - 2 * kDeviceFlagWords);
  return writer.Ok() ? writer.Position() : position;
}

Dali2RuleEntry Decode_Rule_Entry(std::span<const std::uint8_t> table, std::size_t entry) {
  const std::size_t at = entry * kDali2RuleEntrySize;
  return {Read_Le(table, at, 4),
          Read_Le(table, at + 4, 4),
          Read_Le(table, at + 8, 4),
          static_cast<std::uint16_t>(Read_Le(table, at + 12, 2)),
          static_cast<std::uint8_t>(Read_Le(table, at + 14, 1)),
          Read_Le(table, at + 16, 4)};
}

FunctionRuleEntry Decode_Function_Entry(std::span<const std::uint8_t> table, std::size_t entry) {
  const std::size_t at = entry * kFunctionRuleEntrySize;
  FunctionRuleEntry decoded;
  decoded.next_function_rule = static_cast<std::uint8_t>(Read_Le(table, at, 1));
  decoded.function_code = static_cast<std::uint8_t>(Read_Le(table, at + 1, 1));
  decoded.condition_code = static_cast<std::uint8_t>(Read_Le(table, at + 2, 1));
  decoded.value = Read_F32(table, at + 4);
  decoded.channel_code = static_cast<std::uint8_t>(Read_Le(table, at + 8, 1));
  decoded.brightness = static_cast<std::uint8_t>(Read_Le(table, at + 9, 1));
  return decoded;
}

std::uint16_t Decode_Flag_Word(std::span<const std::uint8_t> flags_section, std::size_t channel_code) {
  return static_cast<std::uint16_t>(Read_Le(flags_section, 4 + 2 * channel_code, 2));
}

}  // namespace qm::image
