/*
 * Reads a whole file or all of standard input into memory, up to a size the caller sets. Failures
 * come back as a Result with a message.
 */
#include "cli/read_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/number_text.h"
#include "core/platform/safe_file.h"

namespace qm::cli {

Result<std::vector<std::uint8_t>> Read_Whole_File(const std::string& path, std::size_t max_size) {
  const Result<std::string> bytes = Read_Regular_File(path, max_size);
  if (!bytes) return bytes.status();
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

Result<std::string> Read_Standard_Input(std::size_t max_size) {
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // A signal that interrupts the read before any data arrived is no failure; the read is simply
    // repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Result<std::string>::Failed(std::string("cannot read standard input: ") + std::strerror(errno));
    if (got == 0) return bytes;
    // Checked before appending, so `bytes` never holds more than max_size. Exactly max_size is
    // accepted: with a limit of 10 and 8 bytes held, 2 more pass and 3 fail.
    if (bytes.size() + static_cast<std::size_t>(got) > max_size) {
      return Result<std::string>::Failed("standard input holds more than " + text::Whole_Text(max_size) + " bytes");
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace qm::cli
