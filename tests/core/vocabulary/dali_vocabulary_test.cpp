/*
 * Checks the tables and parsers that turn the window's DALI texts into the codes used by the
 * rules, and the element names of the stored settings. Most tests run a list of texts with
 * expected results through one function, and several also go back from code to text to show that
 * both directions agree. How strict a parser is differs from one to the next: some trim, some
 * ignore letter case, some cut large numbers and others refuse them. The cases fix those
 * differences, so a shared helper must not level them out.
 */
#include "core/vocabulary/dali_vocabulary.h"

#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/par_gen_schema.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <utility>

namespace qm::dali {
namespace {

// One lookup: the table to search, the text as a cell may hold it, and the code expected, or
// nullopt when no row matches.
struct MapCase {
  std::span<const TextCode> map;
  const char* text;
  std::optional<std::uint16_t> code;
};

// Every row of the maps, the codes that jump (Set Out is 17), and texts that differ only
// in case or blanks, which read as the item the window's check takes them for.
const MapCase kMapCases[] = {
    {kFunctionTable, "Function Null", 0},
    {kFunctionTable, "Multiplication", 1},
    {kFunctionTable, "Division", 2},
    {kFunctionTable, "Addition", 3},
    {kFunctionTable, "Subtraction", 4},
    {kFunctionTable, "Set Out", 17},
    {kFunctionTable, "Dim Up", 18},
    {kFunctionTable, "Dim Down", 19},
    {kFunctionTable, "Toggle", 20},
    {kFunctionTable, "Ramp Start", 21},
    {kFunctionTable, "Ramp Stop", 22},
    {kFunctionTable, "dim up", 18},
    {kFunctionTable, "Dim Up ", 18},
    {kFunctionTable, "Dim", std::nullopt},
    {kFunctionTable, "", std::nullopt},
    {kConditionTable, "No Condition", 0},
    {kConditionTable, "When Equal to Value", 1},
    {kConditionTable, "When Lower to Value", 2},
    {kConditionTable, "When Greater to Value", 3},
    {kConditionTable, "AND Logic with Value", 4},
    {kConditionTable, "OR Logic with Value", 5},
    {kConditionTable, "XOR Logic with Value", 6},
    {kConditionTable, "NAND Logic with Value", 7},
    {kConditionTable, "NOR Logic with Value", 8},
    {kConditionTable, " and logic with value", 4},
    {kSensorTypeTable, "Generic Input", 0},
    {kSensorTypeTable, "Push Button", 1},
    {kSensorTypeTable, "Absolute Input", 2},
    {kSensorTypeTable, "Occupancy Sensor", 3},
    {kSensorTypeTable, "Light Sensor", 4},
    {kSensorTypeTable, "Color Sensor", 5},
    {kSensorTypeTable, "Relative Input", 6},
    {kSensorTypeTable, "Led Lamp", std::nullopt},
    {kDeviceTypeTable, "Fluorescent Lamp", 0},
    {kDeviceTypeTable, "Emergency Lamp", 1},
    {kDeviceTypeTable, "High Voltage Discharge", 2},
    {kDeviceTypeTable, "Alogen Lamp", 3},
    {kDeviceTypeTable, "Dimmer", 4},
    {kDeviceTypeTable, "Converter", 5},
    {kDeviceTypeTable, "Led Lamp", 6},
    {kDeviceTypeTable, "Actuator On Off", 7},
    {kDeviceTypeTable, "Color Control", 8},
    {kDeviceTypeTable, "Sequencer", 9},
    {kDeviceTypeTable, "Push Button", std::nullopt},
    {kDeviceTypeTable, "led lamp", 6},
    {kDeviceTypeTable, "Led Lamp ", 6},
    {kDeviceTypeTable, "CONVERTER", 5},
};

TEST(DaliVocabulary, TextToCodeMapsTrimAndIgnoreLetterCase) {
  // A text must match a whole row after trimming, so "Dim" finds nothing although "Dim Up" and
  // "Dim Down" begin with it.
  for (const MapCase& c : kMapCases) EXPECT_EQ(Find_Code(c.map, c.text), c.code) << c.text;
}

TEST(DaliVocabulary, WindowListsAreTheTablesTexts) {
  // The sizes are asserted first because the loop indexes both lists with the same i.
  ASSERT_EQ(kFunctionNames.size(), kFunctionTable.size());
  for (std::size_t i = 0; i < kFunctionTable.size(); ++i) EXPECT_EQ(kFunctionNames[i], kFunctionTable[i].text);
  EXPECT_EQ(kEventNames.front(), "Button Released");
  EXPECT_EQ(kEventNames.back(), "Movement Sensor");
  EXPECT_EQ(kDeviceTypes[6], "Led Lamp");
  EXPECT_EQ(kSensorTypes.size(), 7U);
}

// As the rule table's check reads Dev/Sen: exactly "Device" (trimmed) is a device, every
// other text a sensor; a blank cell, which ends the rules in use, stays a device.
TEST(DaliVocabulary, TypeMapIsChosenByDeviceSensorCode) {
  EXPECT_EQ(Dev_Sen_Code("Sensor"), kSensorCode);
  EXPECT_EQ(Dev_Sen_Code(" Sensor"), kSensorCode);
  EXPECT_EQ(Dev_Sen_Code("sensor"), kSensorCode);
  EXPECT_EQ(Dev_Sen_Code("Device"), kDeviceCode);
  EXPECT_EQ(Dev_Sen_Code("Device "), kDeviceCode);
  EXPECT_EQ(Dev_Sen_Code("device"), kSensorCode);
  EXPECT_EQ(Dev_Sen_Code(""), kDeviceCode);
  EXPECT_EQ(Dev_Sen_Code(" "), kDeviceCode);
  // The first argument picks the table: 1 for sensors, 0 for devices. The same text or code can
  // therefore mean different things: "Push Button" is 1 as a sensor and nothing as a device, and
  // code 4 is "Light Sensor" or "Dimmer".
  EXPECT_EQ(Type_Code(1, "Push Button"), 1);
  EXPECT_EQ(Type_Code(0, "Push Button"), std::nullopt);
  EXPECT_EQ(Type_Code(0, "Sequencer"), 9);
  EXPECT_EQ(Type_Code(1, "Sequencer"), std::nullopt);
  EXPECT_EQ(Text_Of(Type_Table(1), 4), "Light Sensor");
  EXPECT_EQ(Text_Of(Type_Table(0), 4), "Dimmer");
  // Sensor codes end at 6, so 9, which is "Sequencer" for a device, has no text here.
  EXPECT_FALSE(Text_Of(Type_Table(1), 9).has_value());
}

TEST(DaliVocabulary, EventsByNameAndCode) {
  // The codes have gaps, so an event's position in a list cannot stand in for its code. Both
  // directions are checked for each pair, and 3, which lies in a gap, has no name.
  const std::pair<const char*, std::uint16_t> codes[] = {
      {"Button Released", 0},
      {"Button Pressed", 1},
      {"Short Press", 2},
      {"Double Press", 5},
      {"Long Press Start", 9},
      {"Long Press Repeat", 11},
      {"Long Press Stop", 12},
      {"Button Free", 14},
      {"Button Stuck", 15},
  };
  for (const auto& [name, code] : codes) {
    EXPECT_EQ(Event_Code(name), code) << name;
    EXPECT_EQ(Event_Name(code), name) << code;
  }
  EXPECT_FALSE(Event_Name(3).has_value());
}

TEST(DaliVocabulary, EveryEventFallsIntoItsClass) {
  // The class does not follow from the wording: "Vacant" is negative but "Still Vacant" is
  // positive. Any text that is not a known event falls into Number, even an empty one, so Number
  // does not promise that the text can be read as a number.
  const std::pair<std::string_view, EventClass> cases[] = {
      {"Button Released", EventClass::PushButton},      {"Button Pressed", EventClass::PushButton},
      {"Short Press", EventClass::PushButton},          {"Double Press", EventClass::PushButton},
      {"Long Press Start", EventClass::PushButton},     {"Long Press Repeat", EventClass::PushButton},
      {"Long Press Stop", EventClass::PushButton},      {"Button Free", EventClass::PushButton},
      {"Button Stuck", EventClass::PushButton},         {"No Movement", EventClass::NegativeOccupancy},
      {"Vacant", EventClass::NegativeOccupancy},        {"Presence Sensor", EventClass::NegativeOccupancy},
      {"Movement", EventClass::PositiveOccupancy},      {"Still Vacant", EventClass::PositiveOccupancy},
      {"Occupied", EventClass::PositiveOccupancy},      {"Still Occupied", EventClass::PositiveOccupancy},
      {"Movement Sensor", EventClass::PositiveOccupancy},
      // The cell is trimmed; letter case counts.
      {" Vacant", EventClass::NegativeOccupancy},       {"Short Press ", EventClass::PushButton},
      {"short press", EventClass::Number},              {"2,5", EventClass::Number},
      {"", EventClass::Number},
  };
  for (const auto& [text, event_class] : cases) EXPECT_EQ(Event_Class(text), event_class) << text;
}

TEST(DaliVocabulary, EventCodeFallsBackToWholeNumberCutTo16Bits) {
  EXPECT_EQ(Event_Code("Long Press Stop"), 12);
  EXPECT_EQ(Event_Code("300"), 300);
  // Only the low 16 bits are kept: 65537 - 65536 = 1, and -1 becomes 65535. 4294967297 is 2^32 + 1
  // and also gives 1, so the number must not be clamped to 32 bits before the cut.
  EXPECT_EQ(Event_Code("65537"), 1);
  EXPECT_EQ(Event_Code("-1"), 65535);
  EXPECT_EQ(Event_Code("4294967297"), 1);
  EXPECT_EQ(Event_Code(" Short Press "), 2);
  EXPECT_EQ(Event_Code("Vacant"), 0);  // an occupancy event has no event code
  EXPECT_EQ(Event_Code("Short"), 0);
  EXPECT_EQ(Event_Code(""), 0);
}

// Comparing bits allows no rounding tolerance and tells 0 from -0, which == on floats does not.
std::uint32_t Float_Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// An event name gives its fixed value, otherwise the text is read as a number with a dot or a
// comma, and what cannot be read gives the second argument, here 1. Outer blanks are ignored, but
// "2 5" and "1,2.3" are refused as a whole. "1e39" is above the float range and "1e-50" below it;
// both give the fallback instead of infinity or zero.
TEST(DaliVocabulary, FunctionValue) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"Button Released", 0},
      {"Button Pressed", 1},
      {"Short Press", 2},
      {"Double Press", 5},
      {"Long Press Start", 9},
      {"Long Press Repeat", 11},
      {"Long Press Stop", 12},
      {"Button Free", 14},
      {"Button Stuck", 15},
      {"No Movement", 1},
      {"Movement", 1},
      {"Vacant", 2},
      {"Occupied", 2},
      {"Still Vacant", 4},
      {"Still Occupied", 6},
      {"Presence Sensor", 8},
      {"Movement Sensor", 8},
      {"2.5", 2.5F},
      {"2,5", 2.5F},
      {"-0.75", -0.75F},
      {"+3", 3},
      {"42", 42},
      {".5", 0.5F},
      {"7.", 7},
      {"", 1},
      {"abc", 1},
      {"1.2.3", 1},
      {"1,2.3", 1},
      {"2 5", 1},
      {"1e3", 1000},
      {"2.5 ", 2.5F},
      {" Short Press", 2},
      {"1e39", 1},
      {"1e-50", 1},
      {"-", 1},
      {"+-2", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Float_Bits(Function_Value(c.text, 1.0F)), Float_Bits(c.value)) << c.text;
}

// Codes 0 to 63 are channels, 64 to 79 groups and 80 broadcast. A group's code is its number plus
// 63, so group 16 gives 79. Results are cut to 8 bits: channel 300 gives 300 - 256 = 44. A number
// that cannot be read gives the first code of its kind, 0 or 64, and the name may stand inside a
// longer text.
TEST(DaliVocabulary, ChannelCode) {
  struct Case {
    const char* text;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"DALI Channel 0", 0},  {"DALI Channel 12", 12},       {"DALI Channel 63", 63},   {"DALI Channel x", 0},
      {"DALI Channel ", 0},   {"DALI Channel 300", 44},      {"DALI Group 1", 64},      {"DALI Group 16", 79},
      {"DALI Group x", 64},   {"DALI Group 2147483647", 62},  // 2^31 - 1 + 63 cut to 8 bits
      {"DALI Channel 4294967301", 5},
      {"DALI Broadcast", 80}, {"to DALI Broadcast now", 80}, {"Ch: DALI Channel 5", 5}, {"", 0},
      // A channel name is read as the list reads it: trimmed, letter case ignored.
      {"DALI channel 5", 5},  {"DALI Channel 5 ", 5},       {" dali group 2", 65},     {"DALI BROADCAST ", 80},
  };
  for (const Case& c : cases) EXPECT_EQ(Channel_Code(c.text), c.code) << c.text;
}

// Names as the window writes them, and texts close to one that name none or name another.
TEST(DaliVocabulary, FindChannelFindsWhatTheListFinds) {
  // The position equals the channel's code, but the match is stricter than in Channel_Code: apart
  // from outer blanks and letter case the text must be exactly a list entry. "DALI Channel 07" and
  // "DALI Channel +5" therefore find nothing, and "DALI Channel 64" is refused rather than taken
  // as a group's code.
  const std::pair<const char*, std::optional<std::size_t>> cases[] = {
      {"DALI Channel 0", 0},      {"DALI Channel 7", 7},      {"DALI Channel 63", 63},     {" DALI Channel 9 ", 9},
      {"DALI Group 1", 64},       {"DALI Group 16", 79},      {"DALI Broadcast", 80},      {"dali group 16", 79},
      {"DALI CHANNEL 10", 10},    {"DALI Channel 64", {}},    {"DALI Channel 064", {}},    {"DALI Channel 07", {}},
      {"DALI Channel +5", {}},    {"DALI Channel 5x", {}},    {"DALI Channel ", {}},       {"DALI Group 0", {}},
      {"DALI Group 17", {}},      {"DALI Group 100", {}},     {"DALI Broadcasts", {}},     {"DALI Channel 1 2", {}},
      {"", {}},
  };
  for (const auto& [text, position] : cases) EXPECT_EQ(Find_Channel(text), position) << text;
  // Each list entry must find its own position, which also rules out two entries that read the
  // same.
  for (std::size_t position = 0; position < Channel_Names().size(); ++position) {
    EXPECT_EQ(Find_Channel(Channel_Names()[position]), position) << Channel_Names()[position];
  }
}

TEST(DaliVocabulary, ChannelNameInvertsTheCode) {
  // The range covers 64 channels, 16 groups and broadcast, 81 codes in all. Code 81 is the first
  // without a name and gives a text that shows the number instead of failing.
  for (int code = 0; code <= 80; ++code) {
    EXPECT_EQ(Channel_Code(Channel_Name(static_cast<std::uint8_t>(code))), code);
  }
  EXPECT_EQ(Channel_Name(81), "code 81");
}

// Leading blanks are dropped, then the part up to the next blank must be a number as a whole. " 3
// - y" gives 3, while "3x - y" gives nothing rather than 3.
TEST(DaliVocabulary, FunctionRuleNumberIsTheTextBeforeTheFirstBlank) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"7 - Lights", 7}, {"0 - None", 0}, {"12", 12}, {" 3 - y", 3}, {"4 ", 4},
      {"x - y", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"3x - y", std::nullopt},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(Function_Rule_Number(text), number) << '"' << text << '"';
}

TEST(DaliVocabulary, CheckBoxTexts) {
  // The text is trimmed and letter case is ignored, but just the single letter counts, not the
  // whole word.
  EXPECT_TRUE(Is_Yes(" y "));
  EXPECT_TRUE(Is_Yes("Y"));
  EXPECT_FALSE(Is_Yes("YES"));
  EXPECT_FALSE(Is_Yes("1"));
  // A stored rule is ticked by every text but exactly "N", as the window reads it.
  EXPECT_TRUE(Rule_Is_Enabled("Y"));
  EXPECT_TRUE(Rule_Is_Enabled("1"));
  EXPECT_TRUE(Rule_Is_Enabled(""));
  EXPECT_TRUE(Rule_Is_Enabled("n"));
  EXPECT_FALSE(Rule_Is_Enabled("N"));
  EXPECT_EQ(Recall_Level_Of(kRecallMinMax), kRecallMinMax);
  // A text that is not recognised falls back to kRecallNone instead of being passed on.
  EXPECT_EQ(Recall_Level_Of("recall min-max level for switch"), kRecallNone);
}

TEST(DaliSchema, DeviceElementNames) {
  // The enable element is the bare device name, while other elements add a suffix to it.
  EXPECT_EQ(Device_Element_Name(0, kDeviceEnable), "DALI_ID_DEVICE_0");
  EXPECT_EQ(Device_Element_Name(63, kDeviceRecall), "DALI_ID_DEVICE_63_RECALL_LEVEL");
  // These devices are the first and last of the one-digit and two-digit numbers, where building or
  // parsing the number is most likely to slip. The inner loop uses its index as the element, so
  // the enumerators have to run from 0 without gaps.
  for (int device : {0, 9, 10, 63}) {
    for (std::size_t element = 0; element < kDeviceElementCount; ++element) {
      const auto parsed = Parse_Device_Element_Name(Device_Element_Name(device, static_cast<DeviceElement>(element)));
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->device, device);
      EXPECT_EQ(parsed->element, element);
    }
  }
  // Parsing accepts only names that Device_Element_Name can build: device 0 to 63 without a
  // leading zero, a known suffix or none, and upper case as written.
  for (const char* name : {"DALI_ID_DEVICE_64", "DALI_ID_DEVICE_07", "DALI_ID_DEVICE_", "DALI_ID_DEVICE_1_OTHER",
                           "dali_id_device_1", "DALI_ID_DEVICE_100"}) {
    EXPECT_FALSE(Parse_Device_Element_Name(name)) << name;
  }
}

}  // namespace
}  // namespace qm::dali

namespace qm {
namespace {

TEST(ParGenSchema, ListPositionsAndFlags) {
  // With 8 items the positions are 0 to 7. A whole number outside them, even one too long for an
  // integer type, means no selection, while a text that is no number gives nullopt, so callers can
  // tell the two apart. Signs and leading zeros are accepted, but a leading blank is not, unlike
  // in the DALI texts.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"0", 0}, {"2", 2}, {"+1", 1}, {"-0", 0}, {"007", 7}, {"8", kNoSelection}, {"-1", kNoSelection},
      {"99999999999999999999999", kNoSelection}, {"abc", std::nullopt}, {"", std::nullopt}, {" 1", std::nullopt},
  };
  for (const auto& [text, position] : cases) EXPECT_EQ(List_Position(text, 8), position) << '"' << text << '"';
  EXPECT_EQ(Read_Flag("1"), FlagText::Set);
  EXPECT_EQ(Read_Flag("0"), FlagText::Clear);
  // Neither "yes" nor " 1" is taken as set or clear; the third state leaves it to the caller what
  // to do with such a text.
  EXPECT_EQ(Read_Flag("yes"), FlagText::Other);
  EXPECT_EQ(Read_Flag(" 1"), FlagText::Other);
  // EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare their addresses.
  EXPECT_STREQ(Element_Name(kIp1), "MTCPs_IP1");
  EXPECT_STREQ(Element_Name(kEnableDali2), "DALI_ENABLE_DALI_2");
}

}  // namespace
}  // namespace qm
