/*
 * Keeps a flash memory in a file of fixed size. Open creates or checks the file, and Write and
 * Read then check the range, clear old stream errors and move the bytes. They share one stream and
 * the remembered end of the last write, which decides whether the next write has to seek.
 */
#include "sim/flash_file.h"

#include <cerrno>
#include <cstring>

#include "core/base/number_text.h"

namespace qm::sim {
namespace {

bool Fill_Erased(std::fstream& file) {
  const std::vector<char> erased(64 * 1024, static_cast<char>(0xFF));
  // Writes whole blocks of 64 KiB, so kFlashSize must be a multiple of that for a new file to pass
  // the size check in Open.
  for (std::uint32_t offset = 0; offset < kFlashSize; offset += erased.size()) {
    if (!file.write(erased.data(), static_cast<std::streamsize>(erased.size()))) return false;
  }
  return static_cast<bool>(file.flush());
}

}  // namespace

Status FlashFile::Open(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  // Opening for both reading and writing does not create a missing file, so it is made here first.
  if (!existed) std::fstream(path, std::ios::out | std::ios::binary);  // created empty
  file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file_) return Status::Failed("cannot open " + name + ": " + std::strerror(errno));
  if (!existed && !Fill_Erased(file_)) return Status::Failed("cannot fill " + name + ": " + std::strerror(errno));
  file_.seekg(0, std::ios::end);
  const std::streamoff size = file_.tellg();
  if (size != static_cast<std::streamoff>(kFlashSize)) {
    return Status::Failed(name + " holds " + text::Whole_Text(size) + " bytes; a flash file holds " +
                          text::Whole_Text(kFlashSize));
  }
  return Status::Ok();
}

// Subtracting avoids a sum that could wrap past 32 bits, and the first test keeps the difference
// from going below zero. An empty range at kFlashSize itself passes.
bool In_Flash(std::uint32_t address, std::size_t size) { return address <= kFlashSize && size <= kFlashSize - address; }

// Each write reaches the file at once, so that the file is up to date whenever the simulator stops.
bool FlashFile::Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (!In_Flash(address, bytes.size())) return false;
  file_.clear();  // a failed step before must not fail this one
  // An empty value differs from every address, so a write after a read or a failure seeks. After
  // 256 bytes at 0x1000 the value is 0x1100, and a write there goes straight on.
  if (written_up_to_ != address) file_.seekp(address);
  file_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const bool written = static_cast<bool>(file_.flush());
  written_up_to_ = written ? std::optional(address + static_cast<std::uint32_t>(bytes.size())) : std::nullopt;
  return written;
}

std::optional<std::vector<std::uint8_t>> FlashFile::Read(std::uint32_t address, std::size_t size) {
  if (!In_Flash(address, size)) return std::nullopt;
  std::vector<std::uint8_t> bytes(size);
  file_.clear();
  // Forgotten before the read starts, so that a failed read also makes the next write seek.
  written_up_to_.reset();
  file_.seekg(address);
  if (!file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

}  // namespace qm::sim
