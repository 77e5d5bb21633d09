#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/platform/status.h"
#include "core/update/flash_plan.h"

namespace qm::sim {

// A simulated flash memory kept in a file: the byte at file offset A is flash address A.
// Every write goes to the file at once, so the file is up to date whenever the simulator stops.
class FlashFile {
 public:
  FlashFile() = default;
  FlashFile(const FlashFile&) = delete;
  FlashFile& operator=(const FlashFile&) = delete;

  // Opens the file, creating it filled with 0xFF (erased flash) when missing; a file of
  // another size than kFlashSize is refused.
  Status Open(const std::filesystem::path& path);

  // False when the range leaves the flash or the file cannot be written.
  bool Write(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // The bytes of the range; nothing when it leaves the flash or the file cannot be read.
  std::optional<std::vector<std::uint8_t>> Read(std::uint32_t address, std::size_t size);

 private:
  std::fstream file_;
  // Where the last write left the file, so that a write right after it is not preceded by a
  // seek (a system call per chunk); nothing after a read or a failure.
  std::optional<std::uint32_t> written_up_to_;
};

// True when [address, address + size) lies inside the flash.
bool In_Flash(std::uint32_t address, std::size_t size);

}  // namespace qm::sim
