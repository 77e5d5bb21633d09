/*
 * Converts between paths and UTF-8 text by way of char8_t strings, which keeps the system's narrow
 * encoding out.
 */
#include "core/base/path_text.h"

namespace qm::text {

std::string Path_Text(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path Path_Of_Text(std::string_view text) { return std::u8string(text.begin(), text.end()); }

}  // namespace qm::text
