#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "flash/flash_protocol.h"

namespace qm::test {

// A request of the flash protocol to the ESP32 flash, with a fixed sequence number.
inline flash::Packet Flash_Request(flash::Type type, std::uint32_t address, std::uint16_t length,
                                   std::vector<std::uint8_t> data = {}) {
  flash::Packet packet;
  packet.type = static_cast<std::uint8_t>(type);
  packet.target = flash::Target::Esp32;
  packet.sequence = 0x01020304;
  packet.address = address;
  packet.length = length;
  packet.data = std::move(data);
  return packet;
}

}  // namespace qm::test
