#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/text.h"

// The texts of the DALI project files and what they mean: every list the DALI Access
// window offers and every text-to-code table that the compiler encodes from. The
// window's lists are views of these tables, and the window's checks and the compiler
// read a cell through the same functions below.
namespace qm::dali {

// One row of a text-to-code table.
struct TextCode {
  std::string_view text;
  std::uint16_t code;
};

// The texts of a table in its order: the items of the window's list.
template <typename Row, std::size_t N>
constexpr std::array<std::string_view, N> Texts_Of(const std::array<Row, N>& table) {
  std::array<std::string_view, N> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = table[i].text;
  return texts;
}

// The look-ups below that give an optional are inline over a plain result, so that the
// optional is built where it is used (see text.h).

// The position of the item of `items` that `cell` names, as a list reads a text: the
// cell trimmed, the item spelled exactly first, else one that differs in letter case
// only. Nothing when it names none of them.
std::size_t Item_Position(std::span<const std::string_view> items, std::string_view cell);  // items.size() for none
inline std::optional<std::size_t> Find_Item(std::span<const std::string_view> items, std::string_view cell) {
  const std::size_t position = Item_Position(items, cell);
  if (position == items.size()) return std::nullopt;
  return position;
}

// The code of `cell` in `table`: its texts read as list items (Find_Item). Nothing when
// it is none of the table's texts.
std::size_t Code_Row(std::span<const TextCode> table, std::string_view cell);  // table.size() for none
inline std::optional<std::uint16_t> Find_Code(std::span<const TextCode> table, std::string_view cell) {
  const std::size_t row = Code_Row(table, cell);
  if (row == table.size()) return std::nullopt;
  return table[row].code;
}
// The first text of `table` with that code; nothing when none has it.
std::optional<std::string_view> Text_Of(std::span<const TextCode> table, std::uint16_t code);

// Check boxes bound to a text ("Y" ticked, "N" unticked).
inline constexpr std::string_view kYes = "Y";
inline constexpr std::string_view kNo = "N";
// Ticked when the text, trimmed, is "Y" in either case.
bool Is_Yes(std::string_view cell);
// A rule's stored Enable: every text but exactly "N" (a missing one too) ticks the rule.
bool Rule_Is_Enabled(std::string_view stored);

// Elements of the device file that hold "1" (set) or "0".
inline constexpr std::string_view kStoredSet = "1";
inline constexpr std::string_view kStoredClear = "0";
bool Is_Stored_Set(std::string_view text);

// Device table: the recall levels.
inline constexpr std::string_view kRecallNone = "None";
inline constexpr std::string_view kRecallMinMax = "Recall Min-Max Level for Switch";
inline constexpr std::string_view kRecallOldValue = "Recall Old Value Level for Switch";
inline constexpr std::array<std::string_view, 3> kRecallLevels{kRecallNone, kRecallMinMax, kRecallOldValue};
// The recall level a stored text names (compared exactly: the window writes only these
// texts); "None" for any other text. The vocabulary's own text, never a view of `stored`.
std::string_view Recall_Level_Of(std::string_view stored);
// The dimming mode that sets the start-break bit (compared exactly).
inline constexpr std::string_view kStartBreak = "Start Break";

// Rule table: Dev/Sen with its code in the image.
inline constexpr std::string_view kDevice = "Device";
inline constexpr std::string_view kSensor = "Sensor";
inline constexpr std::uint8_t kDeviceCode = 0;
inline constexpr std::uint8_t kSensorCode = 1;
inline constexpr std::array<TextCode, 2> kDevSenTable{{{kDevice, kDeviceCode}, {kSensor, kSensorCode}}};
inline constexpr auto kDevSenItems = Texts_Of(kDevSenTable);
// The object a Dev/Sen cell names: a device when it reads, trimmed, exactly "Device" or
// is blank (a row the window does not use), a sensor for every other text.
std::uint8_t Dev_Sen_Code(std::string_view cell);

// The sensor types that send the push-button and the occupancy events.
inline constexpr std::string_view kPushButtonType = "Push Button";
inline constexpr std::string_view kOccupancySensorType = "Occupancy Sensor";
inline constexpr std::array<TextCode, 7> kSensorTypeTable{{
    {"Generic Input", 0}, {kPushButtonType, 1},  {"Absolute Input", 2}, {kOccupancySensorType, 3},
    {"Light Sensor", 4},  {"Color Sensor", 5}, {"Relative Input", 6},
}};
inline constexpr std::array<TextCode, 10> kDeviceTypeTable{{
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1},  {"High Voltage Discharge", 2},
    {"Alogen Lamp", 3},      {"Dimmer", 4},          {"Converter", 5},
    {"Led Lamp", 6},         {"Actuator On Off", 7}, {"Color Control", 8},
    {"Sequencer", 9},
}};
inline constexpr auto kSensorTypes = Texts_Of(kSensorTypeTable);
inline constexpr auto kDeviceTypes = Texts_Of(kDeviceTypeTable);
std::span<const TextCode> Type_Table(std::uint8_t dev_sen_code);
// The type code of a Type cell for the object `dev_sen_code`; nothing when the cell
// (trimmed, letter case ignored) is none of that object's types.
inline std::optional<std::uint8_t> Type_Code(std::uint8_t dev_sen_code, std::string_view cell) {
  const std::optional<std::uint16_t> code = Find_Code(Type_Table(dev_sen_code), cell);
  if (!code) return std::nullopt;
  return static_cast<std::uint8_t>(*code);
}

inline constexpr std::string_view kTwoBytes = "2";
inline constexpr std::array<std::string_view, 2> kNumBytesItems{"1", kTwoBytes};
// Whether a Num Bytes cell names the item "2" (Find_Item).
bool Is_Two_Bytes(std::string_view cell);

// Function table: functions and conditions.
inline constexpr std::array<TextCode, 11> kFunctionTable{{
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2},   {"Addition", 3},
    {"Subtraction", 4},   {"Set Out", 17},       {"Dim Up", 18},    {"Dim Down", 19},
    {"Toggle", 20},       {"Ramp Start", 21},    {"Ramp Stop", 22},
}};
inline constexpr std::array<TextCode, 9> kConditionTable{{
    {"No Condition", 0},          {"When Equal to Value", 1},   {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", 4},  {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", 7}, {"NOR Logic with Value", 8},
}};
inline constexpr auto kFunctionNames = Texts_Of(kFunctionTable);
inline constexpr auto kConditionNames = Texts_Of(kConditionTable);

// Events of the Event / Value column, sorted into the classes that decide the
// condition they need.
enum class EventClass {
  PushButton,         // "When Equal to Value"
  NegativeOccupancy,  // "NAND Logic with Value"
  PositiveOccupancy,  // "AND Logic with Value"
  Number,             // any other text: any condition, the text must be a decimal number
};
struct EventItem {
  std::string_view text;
  // A push-button event's code; an occupancy event's mask (1 movement, 2 occupied,
  // 4 still, 8 sensor kind: the two texts sharing a mask differ in their condition).
  std::uint16_t value;
  EventClass event_class;
};
// The nine push-button events first, then the eight occupancy events.
inline constexpr std::array<EventItem, 17> kEventTable{{
    {"Button Released", 0, EventClass::PushButton},
    {"Button Pressed", 1, EventClass::PushButton},
    {"Short Press", 2, EventClass::PushButton},
    {"Double Press", 5, EventClass::PushButton},
    {"Long Press Start", 9, EventClass::PushButton},
    {"Long Press Repeat", 11, EventClass::PushButton},
    {"Long Press Stop", 12, EventClass::PushButton},
    {"Button Free", 14, EventClass::PushButton},
    {"Button Stuck", 15, EventClass::PushButton},
    {"No Movement", 1, EventClass::NegativeOccupancy},
    {"Movement", 1, EventClass::PositiveOccupancy},
    {"Vacant", 2, EventClass::NegativeOccupancy},
    {"Still Vacant", 4, EventClass::PositiveOccupancy},
    {"Occupied", 2, EventClass::PositiveOccupancy},
    {"Still Occupied", 6, EventClass::PositiveOccupancy},
    {"Presence Sensor", 8, EventClass::NegativeOccupancy},
    {"Movement Sensor", 8, EventClass::PositiveOccupancy},
}};
inline constexpr auto kEventNames = Texts_Of(kEventTable);
// The event an Event / Value cell names: the cell trimmed, compared exactly (letter
// case counts: "short press" is a value, and not a number). Nothing for other texts.
const EventItem* Find_Event(std::string_view cell);
// The class of an Event / Value cell.
EventClass Event_Class(std::string_view cell);
// The condition an event class requires; empty for Number.
std::string_view Required_Condition(EventClass event_class);

// An Event / Value cell as the window's check and the compiler read it: the event it
// names, else the trimmed cell as a decimal number.
struct EventOrValue {
  const EventItem* event;  // nullptr: the cell is a value
  text::DecimalNumber number;
};
EventOrValue Read_Event_Or_Value(std::string_view cell);

// The push-button event with that code; nothing when none has it.
std::optional<std::string_view> Event_Name(std::uint16_t code);

// The event code of a rule's Event attribute: a push-button event's code, else the
// text as a whole number cut to 16 bits, else 0.
std::uint16_t Event_Code(std::string_view cell);
// The value of a function rule's Event / Value cell: an event's code or mask, else the
// decimal number; `fallback` when it is neither (or a number beyond single precision).
float Function_Value(std::string_view cell, float fallback);

// Channel names and codes: 0 to 63 short addresses, 64 to 79 groups 1 to 16, 80 broadcast.
inline constexpr std::uint8_t kBroadcastChannel = 80;
// "DALI Channel 0" to "DALI Channel 63", "DALI Group 1" to "DALI Group 16", "DALI Broadcast".
std::span<const std::string_view> Channel_Names();
// The position among Channel_Names() of the name that `cell` names, as Find_Item finds it.
std::optional<std::size_t> Find_Channel(std::string_view cell);
// The code of a Channel cell: the position of the channel name it names (Find_Item);
// for a text that names none, the prefixes are searched anywhere in the text and the
// number after one runs to the end and keeps its low 8 bits.
std::uint8_t Channel_Code(std::string_view cell);
// The channel name of a code; "code n" for codes above 80.
std::string Channel_Name(std::uint8_t code);

// A function rule's brightness: the trimmed cell as a whole number, its low 8 bits; 0
// when it is not a whole number.
std::uint8_t Brightness_Code(std::string_view cell);

// A rule's Function cell holds "0 - None" or "<k> - <mnemonic of function rule k>".
inline constexpr std::string_view kNoFunctionChoice = "0 - None";
// The number of a Function cell: the trimmed text up to its first blank, trimmed, as
// a whole number; nothing when it is not one.
inline std::optional<std::int64_t> Function_Rule_Number(std::string_view cell) {
  const std::string_view text = text::Trim(cell);
  return text::Whole_Number(text::Trim(text.substr(0, text.find(' '))));
}

}  // namespace qm::dali
