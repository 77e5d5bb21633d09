/*
 * Follows DALI rules and device settings from XML text to section bytes and back. The readers fill
 * a DaliSections and, for the rule table, also the count and position span in a ParameterBlock;
 * the writers then place the sections in a buffer, and the decoders read single entries from it.
 * Small helpers build the XML from attribute rows, so a case states just the attributes it is
 * about. Much of the checking concerns odd input: missing or repeated attributes, numbers too wide
 * for their field, and more rows than a table holds.
 */
#include "core/image/dali_sections.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "core/image/image_test_support.h"
#include "core/image/parameter_block.h"

namespace qm::image {
namespace {

using test::Dali2_Xml;
using test::Document;

// Both outputs are kept together because reading the rules writes the entries to the sections and
// the count and span to the block.
struct Compiled {
  DaliSections sections;
  ParameterBlock block;
};

// Runs both readers on one document, which has to stay alive until the second has finished. Tests
// can thus check that one section is read while the other is absent.
Compiled From_Dali2(const std::string& xml) {
  Compiled out;
  const auto doc = Document(xml);
  Read_Dali2_Rules(doc.get(), out.sections, out.block);
  Read_Function_Rules(doc.get(), out.sections);
  return out;
}

// Dali2_Xml takes the function rows first and the rule rows second; here there are no function
// rows.
Compiled From_Rules(const std::vector<std::string>& rows) { return From_Dali2(Dali2_Xml({}, rows)); }

// Serialises the complete table and cuts out one entry, so the entry's place in the table is
// tested along with its bytes. Entries count from 0 in the order of the enabled rules.
std::vector<std::uint8_t> Rule_Entry_Bytes(const DaliSections& sections, std::size_t entry) {
  std::vector<std::uint8_t> table(kDali2RuleTableSize);
  EXPECT_EQ(Serialise_Rule_Table(sections, table, 0), kDali2RuleTableSize);
  return test::Bytes(table, entry * kDali2RuleEntrySize, kDali2RuleEntrySize);
}

// Here the index is the function rule's number: the first row of the file is entry 1.
std::vector<std::uint8_t> Function_Entry_Bytes(const DaliSections& sections, std::size_t entry) {
  std::vector<std::uint8_t> table(kFunctionRuleTableSize);
  EXPECT_EQ(Serialise_Function_Table(sections, table, 0), kFunctionRuleTableSize);
  return test::Bytes(table, entry * kFunctionRuleEntrySize, kFunctionRuleEntrySize);
}

// Rule 0 packs 2 + (5 << 8) + (1 << 14) + (1 << 18) + (1 << 29) = 0x20044502. Rule 1 is a device
// of type 6, and 6 << 14 = 0x18000; its NumBytes of 2 sets no flag, because that counts for
// sensors alone.
TEST(Dali2Rules, PacksTheWordsOfTheWorkedRules) {
  const Compiled c = From_Rules({
      R"(Enable="Y" DeviceSensor="Sensor" Type="Push Button" ChannelNumber="5" Instance="2" NumBytes="2")",
      R"(Enable="Y" DeviceSensor="Device" Type="Led Lamp" ChannelNumber="0" Instance="0" NumBytes="2")",
  });
  EXPECT_EQ(test::Bytes(Rule_Entry_Bytes(c.sections, 0), 0, 4), (std::vector<std::uint8_t>{0x02, 0x45, 0x04, 0x20}));
  EXPECT_EQ(test::Bytes(Rule_Entry_Bytes(c.sections, 1), 0, 4), (std::vector<std::uint8_t>{0x00, 0x80, 0x01, 0x00}));
}

// A full rule lays out every field little-endian at its offset, with byte 15 reserved.
TEST(Dali2Rules, EntryLayout) {
  const Compiled c = From_Rules({
      R"(Enable="Y" DeviceSensor="Sensor" Type="Light Sensor" ChannelNumber="63" Instance="255" Command="200" )"
      R"(TimeSend="100000000" TimeOut="1000" Function="7 - Lights" Position="1440" NumBytes="1" Event="Short Press")",
  });
  const std::vector<std::uint8_t> expected{
      0xFF, 0x3F, 0x15, 0x00,  // 255 + 63*2^8 + 4*2^14 + 1*2^18 + 2*2^19
      0x00, 0xE1, 0xF5, 0x05,  // 100000000 ms
      0xE8, 0x03, 0x00, 0x00,  // 1000 ms
      0xA0, 0x05,              // position 1440
      200,  0x00,              // command, reserved
      0x07, 0x00, 0x00, 0x00,  // function rule 7
  };
  EXPECT_EQ(Rule_Entry_Bytes(c.sections, 0), expected);
  EXPECT_EQ(c.block.Integer(kDali2PositionSpan), 1441U);
}

// Values wider than their bits are cut to the kept width, then carry upwards in the sum.
TEST(Dali2Rules, PackedWordCutsThenCarries) {
  // The fields start at bits 0, 8, 14, 18, 19 and 29, in the order of the initialisers. They are
  // added, not joined with OR, and a field is not masked to its width, so an excess moves into the
  // next field: channel 64 << 8 equals type 1 << 14. Bits past 31 are lost.
  struct Case {
    const char* what;
    PackedRuleFields fields;
    std::uint32_t word;
  };
  const Case cases[] = {
      {"channel 64 carries into the type", {0, 64, 0, 0, 0, 0}, 64U << 8},
      {"type 16 carries into device/sensor", {0, 0, 16, 0, 0, 0}, 1U << 18},
      {"event 1024 carries into the flag bit", {0, 0, 0, 0, 1024, 0}, 1U << 29},
      {"event 0xFFFF wraps past bit 31", {0, 0, 0, 0, 0xFFFF, 0}, 0xFFFFU << 19},
      {"all at most",
       {255, 255, 255, 255, 0xFFFF, 255},
       255U + (255U << 8) + (255U << 14) + (255U << 18) + (0xFFFFU << 19) + (255U << 29)},
  };
  for (const Case& c : cases) EXPECT_EQ(Pack_Rule_Word(c.fields), c.word) << c.what;

  // The attribute numbers are cut before packing: instance 258 - 256 = 2, channel -1 becomes 255
  // and event 65538 - 65536 = 2. Channel 255 is still wider than its 6 bits and then carries in
  // the sum.
  const Compiled cut = From_Rules({R"(Enable="Y" Instance="258" ChannelNumber="-1" Event="65538")"});
  EXPECT_EQ(cut.sections.rules[0].packed_word, Pack_Rule_Word({2, 255, 0, 0, 2, 0}));
}

// Unpacking can restore a field only if it did not spill over. These values fit: channel 42 is
// below 64, type 9 below 16 and event 1000 below 1024.
TEST(Dali2Rules, UnpackReadsBackFieldsThatFit) {
  const PackedRuleFields fields{7, 42, 9, 1, 1000, 1};
  const PackedRuleFields back = Unpack_Rule_Word(Pack_Rule_Word(fields));
  EXPECT_EQ(back.instance, 7);
  EXPECT_EQ(back.channel_number, 42);
  EXPECT_EQ(back.type_code, 9);
  EXPECT_EQ(back.device_sensor, 1);
  EXPECT_EQ(back.event_code, 1000);
  EXPECT_EQ(back.two_byte_flags, 1);
}

// A rule is left out only by an Enable of exactly "N": the window ticks every other
// text, a missing one too, and its check accepts the rule.
TEST(Dali2Rules, OnlyEnabledRulesTakeEntriesInFileOrder) {
  // The instance numbers identify the rows, because with nothing else set the packed word equals
  // the instance. Rows 2 and 6 drop out without leaving gaps, so rows 1, 3, 4 and 5 move up into
  // entries 0 to 3.
  const Compiled c = From_Rules({
      R"(Enable="Y" Instance="1")",
      R"(Enable="N" Instance="2")",
      R"(Enable="Y" Instance="3")",
      R"(Instance="4")",
      R"(Enable="1" Instance="5")",
      R"(Enable="N" Instance="6")",
  });
  EXPECT_EQ(c.block.Integer(kDali2RuleCount), 4U);
  EXPECT_EQ(c.sections.rules[0].packed_word, 1U);
  EXPECT_EQ(c.sections.rules[1].packed_word, 3U);
  EXPECT_EQ(c.sections.rules[2].packed_word, 4U);
  EXPECT_EQ(c.sections.rules[3].packed_word, 5U);
  // The entry after the last kept rule stays zero.
  EXPECT_EQ(Rule_Entry_Bytes(c.sections, 4), std::vector<std::uint8_t>(20, 0));
}

TEST(Dali2Rules, PositionSpan) {
  struct Case {
    const char* what;
    std::vector<std::string> positions;  // one enabled rule per position text
    std::uint32_t span;
    std::uint16_t first_field;
  };
  // The span is the largest counted position plus one. Empty and negative texts store 0 without
  // counting, whereas a real "0" counts and gives 1. The cut to 16 bits comes first, so 65537
  // becomes 1 and the span 2; the span itself needs more than 16 bits, as 65535 leads to 65536.
  const Case cases[] = {
      {"largest plus one", {"10", "3"}, 11, 10},
      {"empty position counts nowhere", {"", "4"}, 5, 0},
      {"negative counts nowhere", {"-5"}, 0, 0},
      {"no rule keeps the reset value", {}, 0, 0},
      {"cut to 16 bits before the span", {"65537"}, 2, 1},
      {"65535 gives a span of 65536", {"65535"}, 65536, 65535},
      {"position 0 counts", {"0"}, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const std::string& position : c.positions) rows.push_back(R"(Enable="Y" Position=")" + position + "\"");
    const Compiled compiled = From_Rules(rows);
    EXPECT_EQ(compiled.block.Integer(kDali2PositionSpan), c.span) << c.what;
    EXPECT_EQ(compiled.sections.rules[0].position, c.first_field) << c.what;
  }
}

TEST(Dali2Rules, AttributeFallbacks) {
  struct Case {
    const char* what;
    const char* attributes;
    Dali2RuleEntry expected;
  };
  // In the expected entries the packed word comes first, the send time second, the command fifth
  // and the function rule last. A function reference takes the number at the start of the text and
  // ignores the label after it, while times must be numbers as a whole, so "1s" gives 0.
  const Case cases[] = {
      {"missing everything", R"(Enable="Y")", {}},
      {"function reference", R"(Enable="Y" Function="12 - Hall")", {0, 0, 0, 0, 0, 12}},
      {"function 0 - None", R"(Enable="Y" Function="0 - None")", {}},
      {"function without blank", R"(Enable="Y" Function="12")", {0, 0, 0, 0, 0, 12}},
      {"function not a number", R"(Enable="Y" Function="x - y")", {}},
      {"function starting with a blank", R"(Enable="Y" Function=" 3 - y")", {0, 0, 0, 0, 0, 3}},
      {"times not numbers", R"(Enable="Y" TimeSend="1s" TimeOut="")", {}},
      {"negative time wraps", R"(Enable="Y" TimeSend="-1")", {0, 0xFFFFFFFF, 0, 0, 0, 0}},
      {"command cut to 8 bits", R"(Enable="Y" Command="257")", {0, 0, 0, 0, 1, 0}},
      {"device ignores num bytes", R"(Enable="Y" DeviceSensor="Device" NumBytes="2")", {}},
      {"sensor with one byte", R"(Enable="Y" DeviceSensor="Sensor" NumBytes="1")", {1U << 18, 0, 0, 0, 0, 0}},
      {"sensor without num bytes", R"(Enable="Y" DeviceSensor="Sensor")", {1U << 18, 0, 0, 0, 0, 0}},
      {"event number", R"(Enable="Y" Event="3")", {3U << 19, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Copies the entry, because the Compiled it comes from is a temporary that ends with this
    // statement.
    const Dali2RuleEntry entry = From_Rules({c.attributes}).sections.rules[0];
    EXPECT_EQ(entry.packed_word, c.expected.packed_word) << c.what;
    EXPECT_EQ(entry.send_time_ms, c.expected.send_time_ms) << c.what;
    EXPECT_EQ(entry.time_out_ms, c.expected.time_out_ms) << c.what;
    EXPECT_EQ(entry.position, c.expected.position) << c.what;
    EXPECT_EQ(entry.command, c.expected.command) << c.what;
    EXPECT_EQ(entry.function_rule, c.expected.function_rule) << c.what;
  }
}

// Other tools may write the attributes in any order; the first of a repeated name counts.
TEST(Dali2Rules, AttributesInAnyOrderFirstOfANameCounts) {
  // The same attributes are written forwards and backwards, and comparing the serialised entries
  // covers the stored fields at once.
  const Compiled in_order = From_Rules(
      {R"(Enable="Y" DeviceSensor="Sensor" Type="Push Button" ChannelNumber="5" Instance="2" Command="9" )"
       R"(TimeSend="7" TimeOut="8" Function="3 - x" Position="10" NumBytes="2" Mnemonic="m" Event="Short Press")"});
  const Compiled reversed = From_Rules(
      {R"(Event="Short Press" Mnemonic="m" NumBytes="2" Position="10" Function="3 - x" TimeOut="8" TimeSend="7" )"
       R"(Command="9" Instance="2" ChannelNumber="5" Type="Push Button" DeviceSensor="Sensor" Enable="Y")"});
  EXPECT_EQ(Rule_Entry_Bytes(reversed.sections, 0), Rule_Entry_Bytes(in_order.sections, 0));
  const Compiled repeated = From_Rules({R"(Enable="Y" Instance="4" Instance="5")"});
  EXPECT_EQ(repeated.sections.rules[0].packed_word, 4U);
}

TEST(Dali2Rules, SurplusEnabledRulesAreIgnored) {
  std::vector<std::string> rows;
  for (int i = 0; i < 300; ++i) {
    // Instance and position both follow the row number, so each kept entry can be told by its
    // value.
    rows.push_back(R"(Enable="Y" Instance=")" + std::to_string(i % 256) + R"(" Position=")" + std::to_string(i) + "\"");
  }
  const Compiled c = From_Rules(rows);
  EXPECT_EQ(c.block.Integer(kDali2RuleCount), 256U);
  // Rows 256 to 299 have larger positions, yet the span stays at 255 + 1: rules beyond the table
  // do not widen it.
  EXPECT_EQ(c.block.Integer(kDali2PositionSpan), 256U);
  EXPECT_EQ(c.sections.rules[255].packed_word, 255U);
}

TEST(Dali2File, MissingRootOrSectionReadsAsEmpty) {
  // The files are a wrong root, a right root without the rule section, and an empty root. None of
  // them is an error.
  const char* files[] = {
      "<Other><DALI2_SetAccess_Rules><row Enable=\"Y\" Instance=\"1\"/></DALI2_SetAccess_Rules></Other>",
      "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Dim Up\"/></DALI2_Functions_Rules></DALI2_Access>",
      "<DALI2_Access/>",
  };
  for (const char* xml : files) {
    const Compiled c = From_Dali2(xml);
    EXPECT_EQ(c.block.Integer(kDali2RuleCount), 0U) << xml;
    EXPECT_EQ(c.sections.rules[0].packed_word, 0U) << xml;
  }
  EXPECT_EQ(From_Dali2(files[0]).sections.functions[1].function_code, 0);
  // The function section is read although the rule section is missing, and its first row lands in
  // entry 1 with code 18 for Dim Up.
  EXPECT_EQ(From_Dali2(files[1]).sections.functions[1].function_code, 18);
}

// The root is found by name among the top-level nodes, also after a comment.
TEST(Dali2File, RootFoundByNameAfterOtherTopLevelNodes) {
  // A reader that took the first element would stop at Other and find no rules.
  const Compiled c = From_Dali2(
      "<!-- c --><Other/><DALI2_Access><DALI2_SetAccess_Rules><row Enable=\"Y\" Instance=\"9\"/>"
      "</DALI2_SetAccess_Rules></DALI2_Access>");
  EXPECT_EQ(c.sections.rules[0].packed_word, 9U);
}

// An entry holds next rule, function, condition, a zero byte, the float value, channel, brightness
// and two zero bytes. For entry 1, "Still Occupied" is 6.0, stored as 00 00 C0 40, and group 16 is
// 63 + 16 = 79. Entry 0 is never filled from a row, which leaves 0 free to mean no function rule
// in a reference such as "0 - None".
TEST(FunctionRules, EntryLayoutAndWorkedValues) {
  const Compiled c = From_Dali2(Dali2_Xml(
      {
          R"(Function="Set Out" Condition="AND Logic with Value" Value="Still Occupied" Channel="DALI Group 16" Val="200" Next_Function="2" Mnemonic="m")",
          R"(Function="Dim Up" Condition="No Condition" Value="2,5" Channel="DALI Broadcast" Val="" Next_Function="")",
          R"(Value="2.5")",
          R"()",
      },
      {}));
  EXPECT_EQ(Function_Entry_Bytes(c.sections, 0), std::vector<std::uint8_t>(12, 0));
  EXPECT_EQ(Function_Entry_Bytes(c.sections, 1),
            (std::vector<std::uint8_t>{2, 17, 4, 0, 0x00, 0x00, 0xC0, 0x40, 79, 200, 0, 0}));
  EXPECT_EQ(Function_Entry_Bytes(c.sections, 2),
            (std::vector<std::uint8_t>{0, 18, 0, 0, 0x00, 0x00, 0x20, 0x40, 80, 0, 0, 0}));
  EXPECT_EQ(test::Bytes(Function_Entry_Bytes(c.sections, 3), 4, 4), (std::vector<std::uint8_t>{0, 0, 0x20, 0x40}));
  // A row without attributes: every text empty, so the value is 1.
  EXPECT_EQ(Function_Entry_Bytes(c.sections, 4),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0}));
  // No row exists for this entry, so its value stays 0.0, unlike the empty row before it, whose
  // value is 1.0.
  EXPECT_EQ(Function_Entry_Bytes(c.sections, 5), std::vector<std::uint8_t>(12, 0));
}

TEST(FunctionRules, WholeNumbersCutTo8Bits) {
  // 256 loses its ninth bit and gives 0, and -1 gives 255. The trailing blank in "3 " means that
  // the text is not a whole number, so it gives 0.
  const Compiled c = From_Dali2(Dali2_Xml({R"(Val="256" Next_Function="-1")", R"(Val="x" Next_Function="3 ")"}, {}));
  EXPECT_EQ(c.sections.functions[1].brightness, 0);
  EXPECT_EQ(c.sections.functions[1].next_function_rule, 255);
  EXPECT_EQ(c.sections.functions[2].brightness, 0);
  EXPECT_EQ(c.sections.functions[2].next_function_rule, 0);
}

// With entry 0 kept free, 255 rows fit. Row i carries i % 256 as its brightness, so in entries 1
// to 255 the brightness equals the entry number.
TEST(FunctionRules, SurplusRowsAreIgnored) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 300; ++i) rows.push_back(R"(Val=")" + std::to_string(i % 256) + "\"");
  const Compiled c = From_Dali2(Dali2_Xml(rows, {}));
  EXPECT_EQ(c.sections.functions[0].brightness, 0);
  EXPECT_EQ(c.sections.functions[1].brightness, 1);
  EXPECT_EQ(c.sections.functions[255].brightness, 255);
}

std::string Device_Xml(const std::string& elements) { return "<DALI_Access>" + elements + "</DALI_Access>"; }

// The temporary document lives until the end of the call statement, which is long enough because
// the flags are stored by value. Keeping only the raw pointer in a variable would leave it
// dangling.
std::array<std::uint16_t, kDeviceFlagWords> Flags_From(const std::string& xml) {
  DaliSections sections;
  ParameterBlock block;
  Read_Device_Flags(Document(xml).get(), sections, block);
  return sections.device_flags;
}

TEST(DeviceFlags, BitsFromTheDeviceFile) {
  struct Case {
    const char* what;
    std::string elements;
    std::size_t word;
    std::uint16_t flags;
  };
  // Only the text "1" sets the enable bit 0x8000. The other bits are 0x0004 for min-max, 0x0008 or
  // 0x0010 for the recall text and 0x0001 for the dimming mode, so the last case gives 0x8000 +
  // 0x0004 + 0x0008 + 0x0001 = 0x800D. Element names must match exactly, including the spelling
  // MIN_MAN and the absence of leading zeros.
  const Case cases[] = {
      {"enabled", "<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>", 0, 0x8000},
      {"Y is not enabled", "<DALI_ID_DEVICE_0>Y</DALI_ID_DEVICE_0>", 0, 0},
      {"min-max", "<DALI_ID_DEVICE_5_MIN_MAN_VALUE>1</DALI_ID_DEVICE_5_MIN_MAN_VALUE>", 5, 0x0004},
      {"recall old value",
       "<DALI_ID_DEVICE_7_RECALL_LEVEL>Recall Old Value Level for Switch</DALI_ID_DEVICE_7_RECALL_LEVEL>", 7, 0x0010},
      {"recall min-max",
       "<DALI_ID_DEVICE_7_RECALL_LEVEL>Recall Min-Max Level for Switch</DALI_ID_DEVICE_7_RECALL_LEVEL>", 7, 0x0008},
      {"recall none", "<DALI_ID_DEVICE_7_RECALL_LEVEL>None</DALI_ID_DEVICE_7_RECALL_LEVEL>", 7, 0},
      {"start break", "<DALI_ID_DEVICE_9_DIMMING_MODE>Start Break</DALI_ID_DEVICE_9_DIMMING_MODE>", 9, 0x0001},
      {"device 63", "<DALI_ID_DEVICE_63>1</DALI_ID_DEVICE_63>", 63, 0x8000},
      {"first of two counts", "<DALI_ID_DEVICE_2>0</DALI_ID_DEVICE_2><DALI_ID_DEVICE_2>1</DALI_ID_DEVICE_2>", 2, 0},
      {"leading zero is another name", "<DALI_ID_DEVICE_01>1</DALI_ID_DEVICE_01>", 1, 0},
      {"all bits",
       "<DALI_ID_DEVICE_3>1</DALI_ID_DEVICE_3><DALI_ID_DEVICE_3_MIN_MAN_VALUE>1</DALI_ID_DEVICE_3_MIN_MAN_VALUE>"
       "<DALI_ID_DEVICE_3_RECALL_LEVEL>Recall Min-Max Level for Switch</DALI_ID_DEVICE_3_RECALL_LEVEL>"
       "<DALI_ID_DEVICE_3_DIMMING_MODE>Start Break</DALI_ID_DEVICE_3_DIMMING_MODE>",
       3, 0x800D},
  };
  for (const Case& c : cases) {
    const auto flags = Flags_From(Device_Xml(c.elements));
    // Checks the other words too, so a bit that lands at the wrong device is noticed.
    for (std::size_t word = 0; word < flags.size(); ++word) {
      EXPECT_EQ(flags[word], word == c.word ? c.flags : 0) << c.what << ", word " << word;
    }
  }
}

// There are 64 words, for devices 0 to 63, so index 64 must be dropped before it is used as an
// array index. A device number with an unknown suffix must not be taken for the device itself.
TEST(DeviceFlags, IndicesAbove63AndOtherElementsAreIgnored) {
  const auto flags =
      Flags_From(Device_Xml("<DALI_ID_DEVICE_64>1</DALI_ID_DEVICE_64><DALI_ID_DEVICE_100>1</DALI_ID_DEVICE_100>"
                            "<DALI_ID_DEVICE_1_X>1</DALI_ID_DEVICE_1_X><Other>1</Other>"));
  EXPECT_EQ(flags, (std::array<std::uint16_t, kDeviceFlagWords>{}));
}

TEST(DeviceFlags, SectionLayout) {
  DaliSections sections;
  sections.device_flags[0] = 0x8004;
  sections.device_flags[63] = 0x0011;
  // Filled with 0xAA to show bytes the writer leaves alone: it has to zero the four bytes before
  // the words and the rest after them.
  std::vector<std::uint8_t> section(kDeviceFlagsSize, 0xAA);
  ASSERT_EQ(Serialise_Device_Flags(sections, section, 0), kDeviceFlagsSize);
  std::vector<std::uint8_t> expected(kDeviceFlagsSize, 0);
  expected[4] = 0x04;
  expected[5] = 0x80;
  // Word 63 starts at 4 + 2 * 63 = 130. The decoder takes the word's index and adds the four
  // leading bytes itself.
  expected[4 + 126] = 0x11;
  EXPECT_EQ(section, expected);
  EXPECT_EQ(Decode_Flag_Word(section, 63), 0x0011);
}

// A writer normally returns the offset after its section; when the section does not fit, it
// returns the start offset unchanged. Callers can tell a refusal by comparing the two.
TEST(DaliSectionWriters, RefuseToRunPastTheBuffer) {
  const DaliSections sections;
  std::vector<std::uint8_t> small(100, 0xAA);
  EXPECT_EQ(Serialise_Rule_Table(sections, small, 0), 0U);
  EXPECT_EQ(Serialise_Function_Table(sections, small, 0), 0U);
  EXPECT_EQ(Serialise_Device_Flags(sections, small, 0), 0U);
  std::vector<std::uint8_t> flags_too_late(kDeviceFlagsSize + 10);
  // Ten spare bytes allow a start of up to 10, so 11 is one byte too late.
  EXPECT_EQ(Serialise_Device_Flags(sections, flags_too_late, 11), 11U);
}

TEST(DaliSectionDecoders, ReadBackWhatWasWritten) {
  const Compiled c = From_Dali2(Dali2_Xml(
      {R"(Function="Toggle" Condition="OR Logic with Value" Value="-3,25" Channel="DALI Channel 17" Val="9" Next_Function="4")"},
      {R"(Enable="Y" DeviceSensor="Sensor" Type="Color Sensor" ChannelNumber="7" Instance="3" Command="5" TimeSend="10" TimeOut="20" Function="4 - x" Position="33" NumBytes="2")"}));
  std::vector<std::uint8_t> rules(kDali2RuleTableSize), functions(kFunctionRuleTableSize);
  Serialise_Rule_Table(c.sections, rules, 0);
  Serialise_Function_Table(c.sections, functions, 0);
  const Dali2RuleEntry rule = Decode_Rule_Entry(rules, 0);
  EXPECT_EQ(rule.packed_word, c.sections.rules[0].packed_word);
  EXPECT_EQ(rule.send_time_ms, 10U);
  EXPECT_EQ(rule.time_out_ms, 20U);
  EXPECT_EQ(rule.position, 33);
  EXPECT_EQ(rule.command, 5);
  EXPECT_EQ(rule.function_rule, 4U);
  const FunctionRuleEntry function = Decode_Function_Entry(functions, 1);
  EXPECT_EQ(function.function_code, 20);
  EXPECT_EQ(function.condition_code, 5);
  EXPECT_EQ(function.value, -3.25F);
  EXPECT_EQ(function.channel_code, 17);
  EXPECT_EQ(function.brightness, 9);
  EXPECT_EQ(function.next_function_rule, 4);
}

}  // namespace
}  // namespace qm::image
