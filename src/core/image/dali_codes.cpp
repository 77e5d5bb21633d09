/*
 * Translates between the display texts of DALI-2 rules and numeric codes, using fixed tables that
 * are searched row by row. Lookups from text never report failure: a text that matches no row
 * falls through to a number parse where the field allows one, and then to a default. Lookups from
 * code return the first matching row, or nothing. Channels have no table; their codes are computed
 * from the number in the text.
 */
#include "core/image/dali_codes.h"

#include <array>

#include "core/image/number_text.h"

namespace qm::image {
namespace {

constexpr TextCode kFunctionRows[] = {
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2},   {"Addition", 3},
    {"Subtraction", 4},   {"Set Out", 17},       {"Dim Up", 18},    {"Dim Down", 19},
    {"Toggle", 20},       {"Ramp Start", 21},    {"Ramp Stop", 22},
};

constexpr TextCode kConditionRows[] = {
    {"No Condition", 0},          {"When Equal to Value", 1},   {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", 4},  {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", 7}, {"NOR Logic with Value", 8},
};

constexpr TextCode kSensorTypeRows[] = {
    {"Generic Input", 0}, {"Push Button", 1},  {"Absolute Input", 2}, {"Occupancy Sensor", 3},
    {"Light Sensor", 4},  {"Color Sensor", 5}, {"Relative Input", 6},
};

// Overlaps the sensor codes: 4 is "Dimmer" here but "Light Sensor" there, so a type code means
// nothing without its device_sensor flag.
constexpr TextCode kDeviceTypeRows[] = {
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1},  {"High Voltage Discharge", 2},
    {"Alogen Lamp", 3},      {"Dimmer", 4},          {"Converter", 5},
    {"Led Lamp", 6},         {"Actuator On Off", 7}, {"Color Control", 8},
    {"Sequencer", 9},
};

constexpr TextCode kEventRows[] = {
    {"Button Released", 0},  {"Button Pressed", 1},   {"Short Press", 2},
    {"Double Press", 5},     {"Long Press Start", 9}, {"Long Press Repeat", 11},
    {"Long Press Stop", 12}, {"Button Free", 14},     {"Button Stuck", 15},
};

// Occupancy values are bit masks (1 movement, 2 occupied, 4 still, 8 sensor kind); the
// two texts sharing a mask differ in the condition the window pairs with them.
constexpr TextCode kOccupancyRows[] = {
    {"No Movement", 1},  {"Movement", 1},       {"Vacant", 2},          {"Occupied", 2},
    {"Still Vacant", 4}, {"Still Occupied", 6}, {"Presence Sensor", 8}, {"Movement Sensor", 8},
};

std::optional<std::uint16_t> Find_Code(std::span<const TextCode> map, std::string_view text) {
  for (const TextCode& row : map) {
    if (row.text == text) return row.code;
  }
  return std::nullopt;
}

// The whole number after `prefix` up to the end of the text, when the text holds the prefix.
std::optional<std::optional<std::int32_t>> Number_After(std::string_view text, std::string_view prefix) {
  const std::size_t at = text.find(prefix);
  // The outer optional is empty when the prefix is absent, the inner one when the prefix is there
  // but no number follows; Channel_Code treats the two differently.
  if (at == std::string_view::npos) return std::nullopt;
  return Parse_Whole_Number(text.substr(at + prefix.size()));
}

}  // namespace

// The header's extern declarations give these const spans external linkage. They view static
// arrays of literals, so names returned from them stay valid for the whole run.
const std::span<const TextCode> kFunctionCodes = kFunctionRows;
const std::span<const TextCode> kConditionCodes = kConditionRows;
const std::span<const TextCode> kSensorTypeCodes = kSensorTypeRows;
const std::span<const TextCode> kDeviceTypeCodes = kDeviceTypeRows;
const std::span<const TextCode> kEventCodes = kEventRows;

// An unknown text cannot be told from the row that really has code 0, such as "No Condition".
std::uint16_t Code_Of(std::span<const TextCode> map, std::string_view text) { return Find_Code(map, text).value_or(0); }

std::optional<std::string_view> Name_Of(std::span<const TextCode> map, std::uint16_t code) {
  for (const TextCode& row : map) {
    if (row.code == code) return row.text;
  }
  return std::nullopt;
}

std::uint8_t Device_Sensor_Code(std::string_view text) { return text == "Sensor" ? 1 : 0; }

std::uint8_t Type_Code(std::uint8_t device_sensor, std::string_view text) {
  return static_cast<std::uint8_t>(Code_Of(device_sensor == 1 ? kSensorTypeCodes : kDeviceTypeCodes, text));
}

std::optional<std::string_view> Type_Name(std::uint8_t device_sensor, std::uint8_t code) {
  return Name_Of(device_sensor == 1 ? kSensorTypeCodes : kDeviceTypeCodes, code);
}

std::uint16_t Event_Code(std::string_view text) {
  // Names go first, then numbers: "Long Press Start" gives 9, "300" gives 300, and 65537 is cut to
  // 1.
  if (const std::optional<std::uint16_t> code = Find_Code(kEventCodes, text)) return *code;
  return static_cast<std::uint16_t>(Parse_Whole_Number(text).value_or(0));
}

float Function_Value(std::string_view text) {
  if (const std::optional<std::uint16_t> code = Find_Code(kEventCodes, text)) return *code;
  // Both states of a pair give the same mask: "Vacant" and "Occupied" are each 2.0.
  if (const std::optional<std::uint16_t> mask = Find_Code(kOccupancyRows, text)) return *mask;
  return Parse_Decimal_Number(text).value_or(1.0F);
}

std::uint8_t Channel_Code(std::string_view text) {
  // A channel prefix settles the result even when its number is unreadable, which gives 0. Larger
  // numbers keep their low 8 bits, so 300 becomes 44.
  if (const auto channel = Number_After(text, "DALI Channel ")) return static_cast<std::uint8_t>(channel->value_or(0));
  // Group 1 becomes 64 and group 16 becomes 79; an unreadable number counts as group 1. The
  // unsigned addition keeps a huge number from overflowing a signed int.
  if (const auto group = Number_After(text, "DALI Group "))
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(group->value_or(1)) + 63);
  if (text.find("DALI Broadcast") != std::string_view::npos) return kBroadcastChannel;
  return 0;
}

std::string Channel_Name(std::uint8_t code) {
  if (code < 64) return "DALI Channel " + std::to_string(code);
  if (code < kBroadcastChannel) return "DALI Group " + std::to_string(code - 63);
  if (code == kBroadcastChannel) return "DALI Broadcast";
  return "code " + std::to_string(code);
}

}  // namespace qm::image
