#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::image {

// One row of a text-to-code map. Texts are compared exactly (case and blanks count).
struct TextCode {
  std::string_view text;
  std::uint16_t code;
};

// The maps from the display texts of the DALI-2 file to the converter's codes. Any text
// not in a map gives code 0.
extern const std::span<const TextCode> kFunctionCodes;
extern const std::span<const TextCode> kConditionCodes;
extern const std::span<const TextCode> kSensorTypeCodes;
extern const std::span<const TextCode> kDeviceTypeCodes;
extern const std::span<const TextCode> kEventCodes;

// The code of `text` in `map`; 0 when the text is not there.
std::uint16_t Code_Of(std::span<const TextCode> map, std::string_view text);
// The first text of `map` with that code; nothing when none has it.
std::optional<std::string_view> Name_Of(std::span<const TextCode> map, std::uint16_t code);

// 1 for "Sensor", 0 for "Device" and every other text.
std::uint8_t Device_Sensor_Code(std::string_view text);
// The type code from the sensor map when `device_sensor` is 1, else from the device map.
std::uint8_t Type_Code(std::uint8_t device_sensor, std::string_view text);
std::optional<std::string_view> Type_Name(std::uint8_t device_sensor, std::uint8_t code);

// An event name's code, or the text as a whole number (0 when it is not one), cut to 16 bits.
std::uint16_t Event_Code(std::string_view text);

// The value of a function rule: an event or occupancy name's value, else the text as a
// decimal number ("." or "," as separator), else 1.
float Function_Value(std::string_view text);

// Channel codes: 0 to 63 short addresses, 64 to 79 groups 1 to 16, 80 broadcast. The
// prefixes are searched anywhere in the text; the number after one runs to the end.
inline constexpr std::uint8_t kBroadcastChannel = 80;
std::uint8_t Channel_Code(std::string_view text);
// "DALI Channel n", "DALI Group n" or "DALI Broadcast"; "code n" for codes above 80.
std::string Channel_Name(std::uint8_t code);

}  // namespace qm::image
