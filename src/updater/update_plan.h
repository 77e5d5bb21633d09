#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/status.h"
#include "flash/flash_protocol.h"

namespace qm::updater {

// One file to write at its flash address, with the bytes read from it once: the plan is
// checked on these bytes and exactly these are sent, whatever happens to the file meanwhile.
struct FlashOperation {
  flash::Target target = flash::Target::Main;
  std::filesystem::path file;
  std::uint32_t start_address = 0;
  bool read_back = false;
  bool go_to_application_after = false;
  std::vector<std::uint8_t> bytes{};
};

// What the update description asks for, checked: the device, its boot port and the
// operations in the order they run (the main processor's list, then the ESP32 list).
struct UpdatePlan {
  std::string device_address;
  std::uint16_t boot_port = 0;
  std::vector<FlashOperation> operations;
  bool file_unreadable = false;  // reading failed at a file's bytes, not at the description
};

// "0x" followed by hex digits, or decimal digits; nothing for anything else or above 32 bits.
std::optional<std::uint32_t> Parse_Flash_Address(const std::string& text);

// Every operation inside its flash and no two of one flash overlapping (Check_Flash_Plan).
Status Check_Plan(const UpdatePlan& plan);

// Reads and checks the description: a dotted device address, a port, every operation's file
// a regular file of at most the flash's size, read whole into its operation, its start
// address readable, and the plan checked (Check_Plan) on the bytes read, all before anything
// is sent. A failure names the first problem found; `file_unreadable` tells a file that could
// not be read from a wrong description.
Status Read_Update_Plan(const std::filesystem::path& description, UpdatePlan& plan);

}  // namespace qm::updater
