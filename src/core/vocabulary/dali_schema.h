#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/vocabulary/project_files.h"

// The names of the two DALI project files.
//
// The device file DALI_Access.xml: the root DALI_Access holds, for each device index
// i from 0 to 63, elements named DALI_ID_DEVICE_<i> followed by one of the device
// suffixes, each holding text.
//
// The DALI-2 file DALI2_Access.xml: the root DALI2_Access holds the sections
// DALI2_Functions_Rules and DALI2_SetAccess_Rules, one empty `row` element per rule
// whose attributes carry the texts.
namespace qm::dali {

inline constexpr const char* kDeviceFileName = "DALI_Access.xml";
inline constexpr const char* kDali2FileName = "DALI2_Access.xml";

inline constexpr const char* kDeviceRoot = "DALI_Access";
inline constexpr const char* kDali2Root = "DALI2_Access";
inline constexpr const char* kFunctionSection = "DALI2_Functions_Rules";
inline constexpr const char* kRuleSection = "DALI2_SetAccess_Rules";
inline constexpr const char* kRowElement = "row";

inline constexpr int kDeviceCount = 64;
inline constexpr std::string_view kDeviceElementPrefix = "DALI_ID_DEVICE_";

// The elements of one device. The window writes the first three; the dimming mode is
// written only by other tools, and the compiler reads it.
enum DeviceElement : std::size_t { kDeviceEnable, kDeviceMinMax, kDeviceRecall, kDeviceDimming, kDeviceElementCount };
inline constexpr std::array<std::string_view, kDeviceElementCount> kDeviceElementSuffixes{
    "", "_MIN_MAN_VALUE", "_RECALL_LEVEL", "_DIMMING_MODE"};

// "DALI_ID_DEVICE_" + device (decimal) + the element's suffix.
std::string Device_Element_Name(int device, DeviceElement element);

struct DeviceElementName {
  int device;
  DeviceElement element;
};
// The device and element that `name` stands for: the device in decimal without
// leading zeros, 0 to 63; nothing for any other name.
std::optional<DeviceElementName> Parse_Device_Element_Name(std::string_view name);

// The attributes of a DALI-2 rule row, in the order in which the window writes them.
// Event is written only by other tools; the compiler reads it.
enum RuleAttribute : std::size_t {
  kRuleEnableAttribute,
  kRuleDeviceSensorAttribute,
  kRuleTypeAttribute,
  kRuleChannelNumberAttribute,
  kRuleInstanceAttribute,
  kRuleCommandAttribute,
  kRuleTimeSendAttribute,
  kRuleTimeOutAttribute,
  kRuleFunctionAttribute,
  kRulePositionAttribute,
  kRuleNumBytesAttribute,
  kRuleMnemonicAttribute,
  kRuleEventAttribute,
  kRuleAttributeCount
};
// The names are literals: data() ends with a NUL.
inline constexpr std::array<std::string_view, kRuleAttributeCount> kRuleAttributes{
    "Enable",  "DeviceSensor", "Type",     "ChannelNumber", "Instance", "Command", "TimeSend",
    "TimeOut", "Function",     "Position", "NumBytes",      "Mnemonic", "Event"};

// The attributes of a function rule row, in the order in which the window writes them.
enum FunctionAttribute : std::size_t {
  kFunctionNameAttribute,
  kFunctionConditionAttribute,
  kFunctionValueAttribute,
  kFunctionChannelAttribute,
  kFunctionBrightnessAttribute,
  kFunctionNextAttribute,
  kFunctionMnemonicAttribute,
  kFunctionAttributeCount
};
inline constexpr std::array<std::string_view, kFunctionAttributeCount> kFunctionAttributes{
    "Function", "Condition", "Value", "Channel", "Val", "Next_Function", "Mnemonic"};

}  // namespace qm::dali
