/*
 * Turns the raw bytes of a lock file into one printable line, then words that line into the
 * failure given to a writer that waited.
 */
#include "core/platform/project_lock_holder.h"

namespace qm::lock_holder {
namespace {

std::string Holder_Description(const std::string& holder) {
  // Split at the first space only, so the writer may contain spaces: "4121 quillmere-cli import"
  // becomes "quillmere-cli import (process 4121)".
  const std::size_t space = holder.find(' ');
  if (space == std::string::npos || space == 0) return "another program";
  return holder.substr(space + 1) + " (process " + holder.substr(0, space) + ")";
}

}  // namespace

std::string Holder_From_Bytes(std::string_view bytes) {
  std::string holder;
  for (const char byte : bytes.substr(0, bytes.find('\n'))) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are kept even where char is signed.
    const unsigned char c = static_cast<unsigned char>(byte);
    holder += c >= 0x20 && c != 0x7f ? byte : '?';
  }
  return holder;
}

Status Busy_Failure(const std::filesystem::path& project_dir, const std::string& holder) {
  return Status::Failed("The project folder " + project_dir.string() + " is being written by " +
                        Holder_Description(holder) + "; nothing was written. Try again when it has finished.");
}

}  // namespace qm::lock_holder
