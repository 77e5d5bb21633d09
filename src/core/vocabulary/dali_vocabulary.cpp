/*
 * Translates between the cell texts of the DALI files and their codes. List look-ups share
 * Find_Row, which reports a miss as the table's size; the inline functions of the header turn that
 * into an empty optional. Event cells go through Find_Event, which compares exactly, and
 * Read_Event_Or_Value adds the number reading for cells that name no event. Channel cells pass
 * from Channel_Code to Find_Channel, then to the exact reader and the list of names, and only then
 * to a looser search by prefix. The one stored object is the channel name table, built on first
 * use and not changed afterwards.
 */
#include "core/vocabulary/dali_vocabulary.h"

#include <algorithm>

#include "core/base/number_text.h"
#include "core/base/text.h"

namespace qm::dali {
namespace {

constexpr int kChannelCount = 64;
constexpr int kGroupCount = 16;
// 64 channels, 16 groups and the broadcast make 81 names, with codes 0 to 80.
constexpr std::size_t kChannelNameCount = kChannelCount + kGroupCount + 1;
constexpr std::string_view kChannelPrefix = "DALI Channel ";
constexpr std::string_view kGroupPrefix = "DALI Group ";
constexpr std::string_view kBroadcastName = "DALI Broadcast";

// Each view points into the string of the same index, so the table must stay where it was built:
// in a copy the views would still refer to the first object's strings.
struct ChannelNameTable {
  std::array<std::string, kChannelNameCount> texts;
  std::array<std::string_view, kChannelNameCount> views;

  ChannelNameTable() {
    for (std::size_t code = 0; code < kChannelNameCount; ++code) {
      texts[code] = Channel_Name(static_cast<std::uint8_t>(code));
      views[code] = texts[code];
    }
  }
};

// The text after `prefix` up to the end, when the text holds the prefix.
std::optional<std::string_view> Text_After(std::string_view text, std::string_view prefix) {
  const std::size_t at = text.find(prefix);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + prefix.size());
}

// Required_Condition picks its texts by row index, so reordering kConditionTable has to stop the
// build here rather than change the conditions silently.
static_assert(kConditionTable[1].text == "When Equal to Value" && kConditionTable[4].text == "AND Logic with Value" &&
              kConditionTable[7].text == "NAND Logic with Value");

// The position of the row of `rows` whose text `text_of` gives that `cell` names;
// rows.size() when it names none.
template <typename Row, typename TextOf>
std::size_t Find_Row(std::span<const Row> rows, std::string_view cell, TextOf text_of) {
  const std::string_view text = text::Trim(cell);
  // The window writes the items exactly, so the exact match is tried first.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (text_of(rows[i]) == text) return i;
  }
  // This pass runs only after the whole table had no exact match, so an earlier row that differs
  // in letter case cannot win over a later exact one.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (text::Equal_Ignoring_Case(text_of(rows[i]), text)) return i;
  }
  return rows.size();
}

}  // namespace

std::size_t Item_Position(std::span<const std::string_view> items, std::string_view cell) {
  return Find_Row(items, cell, [](std::string_view item) { return item; });
}

std::size_t Code_Row(std::span<const TextCode> table, std::string_view cell) {
  return Find_Row(table, cell, [](const TextCode& entry) { return entry.text; });
}

std::optional<std::string_view> Text_Of(std::span<const TextCode> table, std::uint16_t code) {
  for (const TextCode& row : table) {
    if (row.code == code) return row.text;
  }
  return std::nullopt;
}

bool Is_Yes(std::string_view cell) { return text::Equal_Ignoring_Case(text::Trim(cell), kYes); }

// Neither trimmed nor case-folded, unlike Is_Yes: "n" and " N" both leave the rule enabled.
bool Rule_Is_Enabled(std::string_view stored) { return stored != kNo; }

bool Is_Stored_Set(std::string_view text) { return text == kStoredSet; }

std::string_view Recall_Level_Of(std::string_view stored) {
  if (stored == kRecallMinMax) return kRecallMinMax;
  return stored == kRecallOldValue ? kRecallOldValue : kRecallNone;
}

std::uint8_t Dev_Sen_Code(std::string_view cell) {
  const std::string_view text = text::Trim(cell);
  // The conditional applies to the whole "or". Letter case counts, so "device" gives the sensor
  // code.
  return text.empty() || text == kDevice ? kDeviceCode : kSensorCode;
}

std::span<const TextCode> Type_Table(std::uint8_t dev_sen_code) {
  // Every code other than kSensorCode gets the device table.
  if (dev_sen_code == kSensorCode) return kSensorTypeTable;
  return kDeviceTypeTable;
}

const EventItem* Find_Event(std::string_view cell) {
  const std::string_view text = text::Trim(cell);
  const auto found = std::find_if(kEventTable.begin(), kEventTable.end(),
                                  [text](const EventItem& event) { return event.text == text; });
  // The pointer refers to the constant table, so it stays valid after the cell's text is gone.
  return found == kEventTable.end() ? nullptr : &*found;
}

EventClass Event_Class(std::string_view cell) {
  const EventItem* event = Find_Event(cell);
  return event == nullptr ? EventClass::Number : event->event_class;
}

std::string_view Required_Condition(EventClass event_class) {
  switch (event_class) {
    case EventClass::PushButton: return kConditionTable[1].text;
    case EventClass::NegativeOccupancy: return kConditionTable[7].text;
    case EventClass::PositiveOccupancy: return kConditionTable[4].text;
    case EventClass::Number: break;
  }
  return {};
}

std::optional<std::string_view> Event_Name(std::uint16_t code) {
  for (const EventItem& event : kEventTable) {
    // The class has to be checked because the values overlap: 1 is "Button Pressed" but also the
    // mask of "No Movement" and "Movement".
    if (event.event_class == EventClass::PushButton && event.value == code) return event.text;
  }
  return std::nullopt;
}

std::uint16_t Event_Code(std::string_view cell) {
  const EventItem* event = Find_Event(cell);
  // An occupancy event's mask is not an event code, so such a text goes on to the number reading;
  // "Movement" is no number and gives 0.
  if (event != nullptr && event->event_class == EventClass::PushButton) return event->value;
  return static_cast<std::uint16_t>(text::Low_Bits_Or(text::Trim(cell), 16, 0));
}

EventOrValue Read_Event_Or_Value(std::string_view cell) {
  EventOrValue read{Find_Event(cell), {}};
  // The number is read only when no event matched; otherwise it keeps its default, so callers must
  // look at `event` first.
  if (read.event == nullptr) read.number = text::Read_Decimal_Number(text::Trim(cell));
  return read;
}

float Function_Value(std::string_view cell, float fallback) {
  const EventOrValue read = Read_Event_Or_Value(cell);
  if (read.event != nullptr) return read.event->value;
  return read.number.Is_Number() ? read.number.value : fallback;
}

std::span<const std::string_view> Channel_Names() {
  // Built once, on the first call, and kept until the program ends, so the returned span and its
  // views stay usable.
  static const ChannelNameTable table;
  return table.views;
}

namespace {

// The number after `prefix` when `text` is the prefix and the number as Channel_Name writes
// it (no sign, no leading zero) from `first` to `last`.
std::optional<int> Written_Number_After(std::string_view text, std::string_view prefix, int first, int last) {
  if (!text.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  // Two digits are enough for both ranges and keep the number below 100. "7" is accepted, "07" and
  // "007" are not.
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return std::nullopt;
  int number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  if (number < first || number > last) return std::nullopt;
  return number;
}

// The position of the channel name that `text` is exactly, read off the name.
std::optional<std::size_t> Exact_Channel(std::string_view text) {
  if (const auto channel = Written_Number_After(text, kChannelPrefix, 0, kChannelCount - 1)) {
    return static_cast<std::size_t>(*channel);
  }
  if (const auto group = Written_Number_After(text, kGroupPrefix, 1, kGroupCount)) {
    // Groups count from 1 and follow the 64 channels: group 1 gives 64 - 1 + 1 = 64 and group 16
    // gives 79.
    return static_cast<std::size_t>(kChannelCount - 1 + *group);
  }
  if (text == kBroadcastName) return kBroadcastChannel;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> Find_Channel(std::string_view cell) {
  // The window writes the names exactly: those are read off the name, not sought among all 81.
  if (const auto exact = Exact_Channel(text::Trim(cell))) return exact;
  // Catches names that differ in letter case only: "dali group 3" gives 66.
  return Find_Item(Channel_Names(), cell);
}

std::uint8_t Channel_Code(std::string_view cell) {
  if (const auto item = Find_Channel(cell)) return static_cast<std::uint8_t>(*item);
  // The prefix may stand anywhere in the cell and the number has no range check here: "DALI
  // Channel 300" keeps its low 8 bits, 44.
  if (const auto number = Text_After(cell, kChannelPrefix)) {
    return static_cast<std::uint8_t>(text::Low_Bits_Or(*number, 8, 0));
  }
  if (const auto group = Text_After(cell, kGroupPrefix)) {
    // A group number that cannot be read counts as 1, which gives code 64. The sum is cut to 8
    // bits again by the cast.
    return static_cast<std::uint8_t>(text::Low_Bits_Or(*group, 8, 1) + kChannelCount - 1);
  }
  if (cell.find(kBroadcastName) != std::string_view::npos) return kBroadcastChannel;
  return 0;
}

bool Is_Two_Bytes(std::string_view cell) {
  const std::optional<std::size_t> item = Find_Item(kNumBytesItems, cell);
  return item && kNumBytesItems[*item] == kTwoBytes;
}

std::uint8_t Brightness_Code(std::string_view cell) {
  return static_cast<std::uint8_t>(text::Low_Bits_Or(text::Trim(cell), 8, 0));
}

// Exact_Channel reads back what is written here, so the two must change together. Code 64 gives
// "DALI Group 1" and 79 gives "DALI Group 16".
std::string Channel_Name(std::uint8_t code) {
  if (code < kChannelCount) return std::string(kChannelPrefix) + text::Whole_Text(code);
  if (code < kBroadcastChannel) return std::string(kGroupPrefix) + text::Whole_Text(code - kChannelCount + 1);
  if (code == kBroadcastChannel) return std::string(kBroadcastName);
  return "code " + text::Whole_Text(code);
}

}  // namespace qm::dali
