#include "sim/flash_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/number_text.h"

namespace qm::sim {
namespace {

bool Fill_Erased(int fd) {
  const std::vector<std::uint8_t> erased(64 * 1024, 0xFF);
  for (std::uint32_t offset = 0; offset < kFlashSize; offset += erased.size()) {
    if (::pwrite(fd, erased.data(), erased.size(), offset) != static_cast<ssize_t>(erased.size())) return false;
  }
  return true;
}

}  // namespace

FlashFile::~FlashFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> FlashFile::Open(const std::filesystem::path& path) {
  const std::string name = path.string();
  fd_ = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ >= 0 && !Fill_Erased(fd_)) return "cannot fill " + name + ": " + std::strerror(errno);
  }
  if (fd_ < 0) return "cannot open " + name + ": " + std::strerror(errno);
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  if (size != static_cast<off_t>(kFlashSize)) {
    return name + " holds " + text::Whole_Text(size) + " bytes; a flash file holds " + text::Whole_Text(kFlashSize);
  }
  return std::nullopt;
}

bool In_Flash(std::uint32_t address, std::size_t size) { return address <= kFlashSize && size <= kFlashSize - address; }

bool FlashFile::Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (!In_Flash(address, bytes.size())) return false;
  return ::pwrite(fd_, bytes.data(), bytes.size(), address) == static_cast<ssize_t>(bytes.size());
}

bool FlashFile::Read(std::uint32_t address, std::size_t size, std::vector<std::uint8_t>& bytes) {
  if (!In_Flash(address, size)) return false;
  bytes.resize(size);
  return ::pread(fd_, bytes.data(), size, address) == static_cast<ssize_t>(size);
}

}  // namespace qm::sim
