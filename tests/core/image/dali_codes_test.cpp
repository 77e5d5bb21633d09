/*
 * Pins the translation between the texts of the project files and the numeric codes stored in the
 * images. Table-driven cases run through the name maps, then through the functions that add a
 * fallback: events and function values try a name before a number, and channels are found inside a
 * longer text. Unknown text gives a fixed default instead of an error, so the failing inputs
 * matter as much as the good ones. The reverse lookups are checked against the same codes.
 */
#include "core/image/dali_codes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace qm::image {
namespace {

// The span lets maps of different lengths share one case table.
struct MapCase {
  std::span<const TextCode> map;
  const char* text;
  std::uint16_t code;
};

// Every row of the maps, the codes that jump (Set Out is 17), and texts that differ only
// in case or blanks, which fall to the "otherwise" row.
const MapCase kMapCases[] = {
    {kFunctionCodes, "Function Null", 0},
    {kFunctionCodes, "Multiplication", 1},
    {kFunctionCodes, "Division", 2},
    {kFunctionCodes, "Addition", 3},
    {kFunctionCodes, "Subtraction", 4},
    {kFunctionCodes, "Set Out", 17},
    {kFunctionCodes, "Dim Up", 18},
    {kFunctionCodes, "Dim Down", 19},
    {kFunctionCodes, "Toggle", 20},
    {kFunctionCodes, "Ramp Start", 21},
    {kFunctionCodes, "Ramp Stop", 22},
    {kFunctionCodes, "dim up", 0},
    {kFunctionCodes, "Dim Up ", 0},
    {kFunctionCodes, "", 0},
    {kConditionCodes, "No Condition", 0},
    {kConditionCodes, "When Equal to Value", 1},
    {kConditionCodes, "When Lower to Value", 2},
    {kConditionCodes, "When Greater to Value", 3},
    {kConditionCodes, "AND Logic with Value", 4},
    {kConditionCodes, "OR Logic with Value", 5},
    {kConditionCodes, "XOR Logic with Value", 6},
    {kConditionCodes, "NAND Logic with Value", 7},
    {kConditionCodes, "NOR Logic with Value", 8},
    {kConditionCodes, "and logic with value", 0},
    {kSensorTypeCodes, "Generic Input", 0},
    {kSensorTypeCodes, "Push Button", 1},
    {kSensorTypeCodes, "Absolute Input", 2},
    {kSensorTypeCodes, "Occupancy Sensor", 3},
    {kSensorTypeCodes, "Light Sensor", 4},
    {kSensorTypeCodes, "Color Sensor", 5},
    {kSensorTypeCodes, "Relative Input", 6},
    {kSensorTypeCodes, "Led Lamp", 0},
    {kDeviceTypeCodes, "Fluorescent Lamp", 0},
    {kDeviceTypeCodes, "Emergency Lamp", 1},
    {kDeviceTypeCodes, "High Voltage Discharge", 2},
    {kDeviceTypeCodes, "Alogen Lamp", 3},
    {kDeviceTypeCodes, "Dimmer", 4},
    {kDeviceTypeCodes, "Converter", 5},
    {kDeviceTypeCodes, "Led Lamp", 6},
    {kDeviceTypeCodes, "Actuator On Off", 7},
    {kDeviceTypeCodes, "Color Control", 8},
    {kDeviceTypeCodes, "Sequencer", 9},
    {kDeviceTypeCodes, "Push Button", 0},
    {kEventCodes, "Button Released", 0},
    {kEventCodes, "Button Pressed", 1},
    {kEventCodes, "Short Press", 2},
    {kEventCodes, "Double Press", 5},
    {kEventCodes, "Long Press Start", 9},
    {kEventCodes, "Long Press Repeat", 11},
    {kEventCodes, "Long Press Stop", 12},
    {kEventCodes, "Button Free", 14},
    {kEventCodes, "Button Stuck", 15},
};

TEST(DaliCodes, TextToCodeMaps) {
  for (const MapCase& c : kMapCases) EXPECT_EQ(Code_Of(c.map, c.text), c.code) << c.text;
}

// The first argument of Type_Code and Type_Name picks the map: 1 for sensors, 0 for devices. The
// same code or text therefore means different things, as code 4 shows, and a text from the other
// map falls back to 0.
TEST(DaliCodes, TypeMapIsChosenByDeviceSensorCode) {
  EXPECT_EQ(Device_Sensor_Code("Sensor"), 1);
  EXPECT_EQ(Device_Sensor_Code("Device"), 0);
  EXPECT_EQ(Device_Sensor_Code("sensor"), 0);
  EXPECT_EQ(Type_Code(1, "Push Button"), 1);
  EXPECT_EQ(Type_Code(0, "Push Button"), 0);
  EXPECT_EQ(Type_Code(0, "Sequencer"), 9);
  EXPECT_EQ(Type_Code(1, "Sequencer"), 0);
  EXPECT_EQ(Type_Name(1, 4), "Light Sensor");
  EXPECT_EQ(Type_Name(0, 4), "Dimmer");
  // Code 9 exists for devices but not for sensors, so the lookup has no name to give.
  EXPECT_FALSE(Type_Name(1, 9).has_value());
}

// A known name wins; otherwise the whole text must be a number, of which the low 16 bits are kept.
// So 65537 - 65536 gives 1 and -1 gives 65535, while part of a name gives 0.
TEST(DaliCodes, EventCodeFallsBackToWholeNumberCutTo16Bits) {
  EXPECT_EQ(Event_Code("Long Press Stop"), 12);
  EXPECT_EQ(Event_Code("300"), 300);
  EXPECT_EQ(Event_Code("65537"), 1);
  EXPECT_EQ(Event_Code("-1"), 65535);
  EXPECT_EQ(Event_Code("Short"), 0);
  EXPECT_EQ(Event_Code(""), 0);
}

// Comparing bits demands the exact float and also tells 0 from -0, which == does not.
std::uint32_t Float_Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(DaliCodes, FunctionValue) {
  struct Case {
    const char* text;
    float value;
  };
  // Names come first, then a decimal number with one optional sign and at most one point or comma.
  // Text that fits neither gives 1, not 0: exponents, inner blanks and a second separator are
  // refused.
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
      {"1e3", 1},
      {"-", 1},
      {"+-2", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Float_Bits(Function_Value(c.text)), Float_Bits(c.value)) << c.text;
}

TEST(DaliCodes, ChannelCode) {
  struct Case {
    const char* text;
    std::uint8_t code;
  };
  // Channels keep their number and groups add 63, so group 16 is 79; the result is cut to 8 bits,
  // so channel 300 gives 300 - 256 = 44. An unreadable number falls back to the first code of its
  // kind, 0 or 64. A trailing blank makes the number unreadable, though other text may stand
  // before the words.
  const Case cases[] = {
      {"DALI Channel 0", 0},  {"DALI Channel 12", 12},       {"DALI Channel 63", 63},   {"DALI Channel x", 0},
      {"DALI Channel ", 0},   {"DALI Channel 300", 44},      {"DALI Group 1", 64},      {"DALI Group 16", 79},
      {"DALI Group x", 64},   {"DALI Group 2147483647", 62},  // 2^31 - 1 + 63 cut to 8 bits
      {"DALI Broadcast", 80}, {"to DALI Broadcast now", 80}, {"Ch: DALI Channel 5", 5}, {"", 0},
      {"DALI channel 5", 0},  {"DALI Channel 5 ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Channel_Code(c.text), c.code) << c.text;
}

TEST(DaliCodes, ChannelNameInvertsTheCode) {
  // Covers channels 0 to 63, groups 64 to 79 and broadcast 80. From 81 on there is no channel
  // text, and the name just shows the number.
  for (int code = 0; code <= 80; ++code) {
    EXPECT_EQ(Channel_Code(Channel_Name(static_cast<std::uint8_t>(code))), code);
  }
  EXPECT_EQ(Channel_Name(81), "code 81");
}

}  // namespace
}  // namespace qm::image
