#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/vocabulary/project_files.h"

// The communication parameter file ParGen.xml: a root Par_Gen holding twenty
// elements of text, in a fixed order, then the version comment.
namespace qm {

inline constexpr const char* kParGenFileName = "ParGen.xml";
inline constexpr const char* kParGenRoot = "Par_Gen";

// What an element holds: an edit's text as typed, a check box as "1" or "0", a
// list's position as a whole number ("-1" for no selection).
enum class ParGenKind { Edit, Flag, List };

struct ParGenElement {
  const char* name;
  ParGenKind kind;
};

// The elements, in file order.
enum ParGenField : std::size_t {
  kIp1, kIp2, kIp3, kIp4,
  kSub1, kSub2, kSub3, kSub4,
  kGatewayEnabled,
  kGat1, kGat2, kGat3, kGat4,
  kSerialLine, kBaudRate, kParity,
  kIdBoard, kConsolePort,
  kDisableScan, kEnableDali2,
  kParGenFieldCount
};

inline constexpr std::array<ParGenElement, kParGenFieldCount> kParGenElements{{
    {"MTCPs_IP1", ParGenKind::Edit},        {"MTCPs_IP2", ParGenKind::Edit},
    {"MTCPs_IP3", ParGenKind::Edit},        {"MTCPs_IP4", ParGenKind::Edit},
    {"MTCPs_SUB1", ParGenKind::Edit},       {"MTCPs_SUB2", ParGenKind::Edit},
    {"MTCPs_SUB3", ParGenKind::Edit},       {"MTCPs_SUB4", ParGenKind::Edit},
    {"MTCPs_EN_GAT", ParGenKind::Flag},     {"MTCPs_GAT1", ParGenKind::Edit},
    {"MTCPs_GAT2", ParGenKind::Edit},       {"MTCPs_GAT3", ParGenKind::Edit},
    {"MTCPs_GAT4", ParGenKind::Edit},       {"SERIAL_SERIAL", ParGenKind::List},
    {"SERIAL_BAUDRATE", ParGenKind::List},  {"SERIAL_PARITY", ParGenKind::List},
    {"SERIAL_ID_BOARD", ParGenKind::Edit},  {"DALI_CONSOLE_PORT", ParGenKind::Edit},
    {"DALI_DISABLE_SCAN", ParGenKind::Flag}, {"DALI_ENABLE_DALI_2", ParGenKind::Flag},
}};

constexpr const char* Element_Name(ParGenField field) { return kParGenElements[field].name; }

// The items of the three lists; the file stores the position of the selected one.
inline constexpr std::array<const char*, 2> kSerialLineItems = {"RS232", "RS485"};
inline constexpr int kRs232Position = 0;
inline constexpr std::array<const char*, 8> kBaudRateItems = {"1200",  "2400",  "4800",  "9600",
                                                              "19200", "37400", "57600", "115200"};
// The rate of each position in bit/s; position 5 is 37400, as the converter expects.
inline constexpr std::array<std::uint32_t, 8> kBaudRates = {1200, 2400, 4800, 9600, 19200, 37400, 57600, 115200};
inline constexpr std::array<const char*, 3> kParityItems = {"NONE", "ODD", "EVEN"};

inline constexpr int kNoSelection = -1;

// The position that a list element's text selects: nothing when the text is not a
// whole number (the reader takes its fallback), kNoSelection for a number outside
// the list's `item_count` items.
std::optional<int> List_Position(std::string_view text, int item_count);

// A check box element: "1" set, "0" clear, anything else neither (each reader has its
// fallback for that).
enum class FlagText { Set, Clear, Other };
FlagText Read_Flag(std::string_view text);
inline constexpr const char* kFlagSet = "1";
inline constexpr const char* kFlagClear = "0";

}  // namespace qm
