/*
 * Turns the raw bytes of a bank file into a tree of named values, and compares two such files part
 * by part. The size of a file picks a Layout, which tells the sections it holds and where they
 * start; a size that matches none ends the work at once. For_Each_Table hands the tables present
 * to a callback, so that description and comparison go through them in the same order. The List_
 * functions decode an entry into a list of values, which Entry_Node makes into tree nodes for a
 * description and which a comparison passes on to its DifferingParts.
 */
#include "core/image/bank_dump.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/base/number_text.h"
#include "core/image/byte_order.h"
#include "core/image/compile.h"
#include "core/image/dali_sections.h"
#include "core/image/parameter_block.h"
#include "core/vocabulary/dali_vocabulary.h"

namespace qm::image {

using json::DumpNode;

namespace {

using Bytes = std::span<const std::uint8_t>;

// Where each section starts in a file; nothing when the file does not hold it.
struct Layout {
  const char* name;
  std::size_t size;
  // An offset of 0 is a section at the very start of the file, so test whether the optional holds
  // a value, not whether the offset is 0.
  std::optional<std::size_t> rules, functions, block, flags;
};

// The sizes must differ from one another: Layout_Of_Size goes by size alone and takes the first
// match.
constexpr std::array<Layout, 3> kLayouts{
    Layout{kBankFileName, kBankSize, 0, 5120, 8192, 10240},
    Layout{kEsp32_1FileName, kEsp32_1Size, std::nullopt, std::nullopt, 0, std::nullopt},
    Layout{kEsp32_2FileName, kEsp32_2Size, 0, 5120, std::nullopt, 8192},
};

std::string Hex(std::uint32_t value, int digits) { return "0x" + text::Hex_Text(value, digits); }

std::string Hex_Bytes(Bytes bytes) {
  std::string out;
  for (const std::uint8_t byte : bytes) {
    if (!out.empty()) out += ' ';
    out += text::Hex_Text(byte, 2);
  }
  return out;
}

std::size_t Nonzero(Bytes bytes) {
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; }));
}

bool All_Zero(Bytes bytes) { return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }); }

// Printable ASCII followed by zero padding reads as text; anything else is shown as bytes.
DumpNode Text_Field(Bytes bytes) {
  // `end` is the first zero byte, or the end of the field when it has none. Bytes 41 42 00 00 give
  // "AB"; 41 42 00 43 has a byte after the zero and is shown as "41 42 00 43". A field of zeros
  // alone gives an empty text.
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  const bool printable = std::all_of(bytes.begin(), end, [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; });
  if (!printable || !std::all_of(end, bytes.end(), [](std::uint8_t b) { return b == 0; })) {
    return DumpNode::Text(Hex_Bytes(bytes));
  }
  return DumpNode::Text(std::string(bytes.begin(), end));
}

DumpNode Field_Value(const ParameterField& field, Bytes block) {
  const Bytes bytes = block.subspan(field.offset, field.width);
  switch (field.kind) {
    case FieldKind::Unsigned:
      return DumpNode::Number(std::uint64_t{Read_Le(bytes, 0, field.width)});
    case FieldKind::Address:
    case FieldKind::Flags:
      // Eight digits whatever the width of the field, so a narrower value is shown with leading
      // zeros.
      return DumpNode::Text(Hex(Read_Le(bytes, 0, field.width), 8));
    case FieldKind::Octets: {
      std::string dotted;
      for (const std::uint8_t octet : bytes) {
        if (!dotted.empty()) dotted += '.';
        dotted += text::Whole_Text(octet);
      }
      return DumpNode::Text(dotted);
    }
    case FieldKind::Text:
      return Text_Field(bytes);
    // Leaves the switch for the hex listing below. With no default case, a compiler that checks
    // enum switches can point out a kind added later, which until then is shown as bytes too.
    case FieldKind::Bytes:
      break;
  }
  return DumpNode::Text(Hex_Bytes(bytes));
}

// Compares the four section addresses stored in the block with the two known sets. All four must
// match: a block with three of the ESP32 addresses and one other is "other".
const char* Address_Layout(Bytes block) {
  const SectionAddresses found{
      Read_Le(block, kDali2RuleTableAddress.offset, 4), Read_Le(block, kFunctionRuleTableAddress.offset, 4),
      Read_Le(block, kDaliDeviceFlagsAddress.offset, 4), Read_Le(block, kWebFilesAddress.offset, 4)};
  const auto same = [&](const SectionAddresses& a) {
    return a.dali2_rule_table == found.dali2_rule_table && a.function_rule_table == found.function_rule_table &&
           a.dali_device_flags == found.dali_device_flags && a.web_files == found.web_files;
  };
  if (same(kBankAddresses)) return "bank.bin";
  if (same(kEsp32Addresses)) return "ESP32";
  return "other";
}

// Which bytes of the parameter block its fields cover.
constexpr std::array<bool, kParameterBlockSize> kInField = [] {
  std::array<bool, kParameterBlockSize> in_field{};
  for (const ParameterField& field : kParameterFields) {
    for (std::size_t i = 0; i < field.width; ++i) in_field[field.offset + i] = true;
  }
  return in_field;
}();

std::size_t Nonzero_Outside_Fields(Bytes block) {
  std::size_t count = 0;
  // `block` must be no longer than kParameterBlockSize, the length of kInField.
  for (std::size_t i = 0; i < block.size(); ++i) count += (!kInField[i] && block[i] != 0) ? 1 : 0;
  return count;
}

// Builds the tree of one parameter block and sets `checksum_ok` on every call, whatever it held
// before. A wrong checksum does not stop the description; both sums are shown beside the status.
DumpNode Describe_Block(Bytes block, bool& checksum_ok) {
  DumpNode fields = DumpNode::Object();
  for (const ParameterField& field : kParameterFields) fields.Add(std::string(field.name), Field_Value(field, block));

  const std::uint32_t stored = Read_Le(block, kChecksumOffset, 4);
  const std::uint32_t computed = Block_Checksum(block);
  checksum_ok = stored == computed;
  DumpNode checksum = DumpNode::Object();
  checksum.Add("stored", DumpNode::Number(std::uint64_t{stored}))
      .Add("computed", DumpNode::Number(std::uint64_t{computed}))
      .Add("status", DumpNode::Text(checksum_ok ? "ok" : "MISMATCH"));

  const std::uint32_t options = Read_Le(block, kDaliOptionFlags.offset, 4);
  // The two bits are tested apart from each other, so the array may hold none, one or both texts.
  // Other bits of the word add nothing here.
  DumpNode dali_options = DumpNode::Array();
  if ((options & kDaliScanDisabled) != 0) dali_options.Push(DumpNode::Text("DALI scan disabled"));
  if ((options & kDali2Enabled) != 0) dali_options.Push(DumpNode::Text("DALI-2 enabled"));

  DumpNode out = DumpNode::Object();
  out.Add("fields", std::move(fields))
      .Add("checksum", std::move(checksum))
      .Add("address_layout", DumpNode::Text(Address_Layout(block)))
      .Add("dali_options", std::move(dali_options));
  return out;
}

using Form = EntryValue::Form;

void Add_Name(EntryValues& values, std::string_view key, std::optional<std::string_view> name) {
  // EntryValue holds views, not copies, so the key and the name must outlive the list. A missing
  // name still takes its place in the list, as form None.
  values.push_back(name ? EntryValue{key, Form::Name, 0, 0, *name} : EntryValue{key, Form::None});
}

// Appends the values of one rule. The order and number of the values must not depend on what the
// rule holds, or the lists of two rules would no longer line up; a value added here has to be
// pushed for every rule.
void List_Rule(Bytes table, std::size_t index, EntryValues& values) {
  const Dali2RuleEntry entry = Decode_Rule_Entry(table, index);
  const PackedRuleFields fields = Unpack_Rule_Word(entry.packed_word);
  values.push_back({"entry", Form::Whole, index});
  values.push_back({"packed_word", Form::Hex32, entry.packed_word});
  // A code other than kSensorCode is shown as a device.
  values.push_back({"device_sensor", Form::Name, 0, 0,
                    fields.device_sensor == dali::kSensorCode ? dali::kSensor : dali::kDevice});
  values.push_back({"type_code", Form::Whole, fields.type_code});
  // Which table names the type depends on device_sensor, so the same type_code can have another
  // name for a sensor than for a device.
  Add_Name(values, "type", dali::Text_Of(dali::Type_Table(fields.device_sensor), fields.type_code));
  values.push_back({"channel_number", Form::Whole, fields.channel_number});
  values.push_back({"instance", Form::Whole, fields.instance});
  values.push_back({"event_code", Form::Whole, fields.event_code});
  Add_Name(values, "event", dali::Event_Name(fields.event_code));
  // Flag values other than 0 all read as true here; two rules that differ just in which of them is
  // set still differ in packed_word above.
  values.push_back({"two_byte_value", Form::Truth, fields.two_byte_flags != 0});
  values.push_back({"send_time_ms", Form::Whole, entry.send_time_ms});
  values.push_back({"time_out_ms", Form::Whole, entry.time_out_ms});
  values.push_back({"position", Form::Whole, entry.position});
  values.push_back({"command", Form::Whole, entry.command});
  values.push_back({"function_rule", Form::Whole, entry.function_rule});
}

// Keeps to the same rule as List_Rule: the same values in the same order for each entry. A code is
// listed as a number and again by name, so that one without a name can still be read.
void List_Function(Bytes table, std::size_t index, EntryValues& values) {
  const FunctionRuleEntry entry = Decode_Function_Entry(table, index);
  values.push_back({"entry", Form::Whole, index});
  values.push_back({"function_code", Form::Whole, entry.function_code});
  Add_Name(values, "function", dali::Text_Of(dali::kFunctionTable, entry.function_code));
  values.push_back({"condition_code", Form::Whole, entry.condition_code});
  Add_Name(values, "condition", dali::Text_Of(dali::kConditionTable, entry.condition_code));
  // The number goes into `real`, the fourth member, and `whole` stays 0; Value_Node reads `real`
  // for this form.
  values.push_back({"value", Form::Real, 0, entry.value});
  values.push_back({"channel_code", Form::Whole, entry.channel_code});
  values.push_back({"channel", Form::Channel, entry.channel_code});
  values.push_back({"brightness", Form::Whole, entry.brightness});
  values.push_back({"next_function_rule", Form::Whole, entry.next_function_rule});
}

// The flags section stores no channel code: the place of the word in the section is the code.
void List_Flag_Word(Bytes section, std::size_t channel, EntryValues& values) {
  const std::uint16_t word = Decode_Flag_Word(section, channel);
  values.push_back({"channel_code", Form::Whole, channel});
  values.push_back({"channel", Form::Channel, channel});
  values.push_back({"word", Form::Hex16, word});
  values.push_back({"flags", Form::FlagBits, word});
}

struct FlagBit {
  std::uint16_t mask;
  const char* name;
};
constexpr FlagBit kFlagBits[] = {{kDeviceEnabled, "device enabled"},
                                 {kRecallOldValue, "recall old value level"},
                                 {kRecallMinMax, "recall min-max level"},
                                 {kMinMaxValue, "min-max value"},
                                 {kStartBreak, "dimming mode start break"}};

DumpNode Flag_Names(std::uint16_t word) {
  DumpNode flags = DumpNode::Array();
  // Starts with all bits of the word and loses each named mask, set or not, so what is left are
  // the set bits that have no name. If 0x8000 is left, the list ends with "other bits 0x8000"; a
  // word of 0 gives an empty list.
  std::uint16_t unnamed = word;
  for (const FlagBit& bit : kFlagBits) {
    if ((word & bit.mask) != 0) flags.Push(DumpNode::Text(bit.name));
    unnamed = static_cast<std::uint16_t>(unnamed & ~bit.mask);
  }
  if (unnamed != 0) flags.Push(DumpNode::Text("other bits " + Hex(unnamed, 4)));
  return flags;
}

// A table of entries: the section of the file that holds it, where its entries lie in
// that section, and how one is listed.
struct EntryTable {
  std::string_view name;  // its member in the description
  std::size_t section, section_size;
  std::size_t lead, entry_size;  // the entries start `lead` bytes into the section
  std::size_t first, count;      // the entries described, from `first` to before `count`
  // Gets the whole section from its first byte, `lead` included, and the entry's number, not the
  // entry's own bytes.
  void (*list)(Bytes section, std::size_t e, EntryValues& values);

  Bytes Section_Of(Bytes file) const { return file.subspan(section, section_size); }
  Bytes Entry_Bytes(Bytes file, std::size_t e) const {
    // In bank.bin flag word 3 lies at 10240 + 4 + 3 * 2 = 10250 and takes two bytes.
    return file.subspan(section + lead + e * entry_size, entry_size);
  }
};

// The tables a file of `layout` holds, in the order of its description, each given to `use`.
template <typename Use>
void For_Each_Table(const Layout& layout, Use use) {
  if (layout.rules) {
    use(EntryTable{"dali2_rules", *layout.rules, kDali2RuleTableSize, 0, kDali2RuleEntrySize, 0, kDali2RuleEntries,
                   List_Rule});
  }
  if (layout.functions) {
    // Entry 0 stands for no function; a byte set in it is counted as reserved.
    use(EntryTable{"function_rules", *layout.functions, kFunctionRuleTableSize, 0, kFunctionRuleEntrySize, 1,
                   kFunctionRuleEntries, List_Function});
  }
  if (layout.flags) {
    // A flag word of 0 is no entry.
    use(EntryTable{"device_flags", *layout.flags, kDeviceFlagsSize, 4, 2, 0, kDeviceFlagWords, List_Flag_Word});
  }
}

// The entries of a table that hold any byte other than 0, described.
DumpNode Non_Empty_Entries(const EntryTable& table, Bytes file) {
  DumpNode entries = DumpNode::Array();
  EntryValues values;
  for (std::size_t e = table.first; e < table.count; ++e) {
    if (All_Zero(table.Entry_Bytes(file, e))) continue;
    // The list is reused from entry to entry; the `list` functions only append, so without this
    // the values of earlier entries would show up again.
    values.clear();
    table.list(table.Section_Of(file), e, values);
    entries.Push(Entry_Node(values));
  }
  return entries;
}

// Tells `parts` of the entries of a table whose bytes differ in two files.
void Find_Differing_Entries(const EntryTable& table, Bytes a, Bytes b, DifferingParts& parts) {
  EntryValues mine, theirs;
  for (std::size_t e = table.first; e < table.count; ++e) {
    const Bytes first = table.Entry_Bytes(a, e), second = table.Entry_Bytes(b, e);
    // Compares raw bytes, reserved ones included, so an entry can be told although the values
    // listed for both sides are alike.
    if (std::equal(first.begin(), first.end(), second.begin(), second.end())) continue;
    // The bytes differ, so at most one side is all 0 and `parts` gets at least one list.
    const bool in_first = !All_Zero(first), in_second = !All_Zero(second);
    mine.clear();
    theirs.clear();
    if (in_first) table.list(table.Section_Of(a), e, mine);
    if (in_second) table.list(table.Section_Of(b), e, theirs);
    // The pointers lead to lists that are cleared for the next differing entry, so the receiver
    // must copy what it wants to keep.
    parts.Entry(table.name, e, in_first ? &mine : nullptr, in_second ? &theirs : nullptr);
  }
}

// Reserved bytes of the tables: byte 15 of a rule entry, bytes 3, 10 and 11 of a
// function entry, the leading word and the tail of the flags section.
std::size_t Reserved_Nonzero(const Layout& layout, Bytes file) {
  std::size_t count = 0;
  if (layout.rules) {
    for (std::size_t e = 0; e < kDali2RuleEntries; ++e)
      count += file[*layout.rules + e * kDali2RuleEntrySize + 15] != 0;
  }
  if (layout.functions) {
    const Bytes table = file.subspan(*layout.functions, kFunctionRuleTableSize);
    count += Nonzero(table.first(kFunctionRuleEntrySize));
    // Starts at 1 because entry 0 has just been counted whole; from 0 its bytes 3, 10 and 11 would
    // count twice.
    for (std::size_t e = 1; e < kFunctionRuleEntries; ++e) {
      for (const std::size_t b : {3, 10, 11}) count += table[e * kFunctionRuleEntrySize + b] != 0;
    }
  }
  if (layout.flags) {
    const Bytes flags = file.subspan(*layout.flags, kDeviceFlagsSize);
    // The tail starts behind the leading 4 bytes and the flag words of 2 bytes each.
    count += Nonzero(flags.first(4)) + Nonzero(flags.subspan(4 + 2 * kDeviceFlagWords));
  }
  if (layout.block) count += Nonzero_Outside_Fields(file.subspan(*layout.block, kParameterBlockSize));
  return count;
}

const Layout* Layout_Of_Size(std::size_t size) {
  const auto layout = std::find_if(kLayouts.begin(), kLayouts.end(), [&](const Layout& l) { return l.size == size; });
  // The pointer leads into kLayouts, which lasts as long as the program, so callers may keep it.
  return layout == kLayouts.end() ? nullptr : &*layout;
}

// Describe and Find_Differing_Parts share these names, so that a difference is told under the
// member name the description uses.
constexpr std::string_view kBlockMember = "parameter_block";
constexpr std::string_view kReservedMember = "reserved_nonzero_bytes";

BankDescription Describe(const Layout& layout, Bytes bytes) {
  BankDescription description;
  DumpNode& tree = description.tree;
  tree.Add("file", DumpNode::Text(layout.name)).Add("size", DumpNode::Number(std::uint64_t{bytes.size()}));
  if (layout.block) {
    // Sets checksum_ok as a side effect; for a layout without a block it keeps its default, true.
    tree.Add(std::string(kBlockMember),
             Describe_Block(bytes.subspan(*layout.block, kParameterBlockSize), description.checksum_ok));
  }
  // A table that is present but has no entry to show becomes an empty array, while a table the
  // layout lacks gets no member at all.
  For_Each_Table(layout,
                 [&](const EntryTable& table) { tree.Add(std::string(table.name), Non_Empty_Entries(table, bytes)); });
  tree.Add(std::string(kReservedMember), DumpNode::Number(std::uint64_t{Reserved_Nonzero(layout, bytes)}));
  return description;
}

}  // namespace

DumpNode Value_Node(const EntryValue& value) {
  switch (value.form) {
    case Form::Whole: return DumpNode::Number(value.whole);
    // The form sets the number of digits: a `whole` of 0x1F is written with eight digits here and
    // with four as Hex16.
    case Form::Hex32: return DumpNode::Text(Hex(static_cast<std::uint32_t>(value.whole), 8));
    case Form::Hex16: return DumpNode::Text(Hex(static_cast<std::uint32_t>(value.whole), 4));
    case Form::Truth: return DumpNode::Bool(value.whole != 0);
    case Form::Real: return DumpNode::Number(value.real);
    case Form::Name: return DumpNode::Text(std::string(value.text));
    case Form::Channel: return DumpNode::Text(dali::Channel_Name(static_cast<std::uint8_t>(value.whole)));
    case Form::FlagBits: return Flag_Names(static_cast<std::uint16_t>(value.whole));
    case Form::None: break;
  }
  return DumpNode::Text({});
}

DumpNode Entry_Node(const EntryValues& values) {
  DumpNode entry = DumpNode::Object();
  // An upper bound, since values of form None are skipped below.
  entry.Reserve(values.size());
  for (const EntryValue& value : values) {
    if (value.form != Form::None) entry.Add(std::string(value.name), Value_Node(value));
  }
  return entry;
}

std::optional<BankDescription> Describe_Bank_File(Bytes bytes) {
  // Only the size is checked, not the content. The offsets used from here on belong to that size,
  // so nothing may be read from the file before this match.
  const Layout* layout = Layout_Of_Size(bytes.size());
  if (layout == nullptr) return std::nullopt;
  return Describe(*layout, bytes);
}

bool Find_Differing_Parts(Bytes a, Bytes b, DifferingParts& parts) {
  const Layout* layout = Layout_Of_Size(a.size());
  // With equal sizes one layout serves both files, and the same offsets fit each.
  if (layout == nullptr || b.size() != a.size()) return false;
  if (layout->block) {
    const Bytes first = a.subspan(*layout->block, kParameterBlockSize);
    const Bytes second = b.subspan(*layout->block, kParameterBlockSize);
    if (!std::equal(first.begin(), first.end(), second.begin(), second.end())) {
      bool checksum_ok = true;  // shown as the block's checksum status, which is compared with the rest
      parts.Member(kBlockMember, Describe_Block(first, checksum_ok), Describe_Block(second, checksum_ok));
    }
  }
  For_Each_Table(*layout, [&](const EntryTable& table) { Find_Differing_Entries(table, a, b, parts); });
  const std::size_t reserved_a = Reserved_Nonzero(*layout, a), reserved_b = Reserved_Nonzero(*layout, b);
  // Compares the two counts, not the places: one such byte in each file gives 1 and 1, and no
  // member is told, even when the bytes stand at different offsets.
  if (reserved_a != reserved_b) {
    parts.Member(kReservedMember, DumpNode::Number(std::uint64_t{reserved_a}),
                 DumpNode::Number(std::uint64_t{reserved_b}));
  }
  return true;
}

std::optional<std::size_t> Parameter_Block_Offset(std::size_t file_size) {
  const Layout* layout = Layout_Of_Size(file_size);
  // For bank_ESP32_1.bin the result holds 0, which is a real offset; callers must tell it from an
  // empty result.
  return layout == nullptr ? std::nullopt : layout->block;
}

}  // namespace qm::image
