#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/platform/status.h"

namespace qm {

// Both flash memories of the converter, the main processor's and the ESP32's, hold 8 MiB
// from address 0.
inline constexpr std::uint32_t kFlashSize = 8u << 20;

// One file that an update writes, where it goes and how large it is.
struct PlannedWrite {
  bool esp32 = false;  // the ESP32 flash, otherwise the main processor's
  std::string file;
  std::uint32_t start_address = 0;
  std::uintmax_t size = 0;
};

// Every write lies inside its flash and no two writes of the same flash share a byte, so
// that no operation overwrites another. A failure names the operation (or the two) at fault.
Status Check_Flash_Plan(std::span<const PlannedWrite> writes);

}  // namespace qm
