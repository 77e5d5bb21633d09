#include "cli/read_file.h"

#include "core/platform/safe_file.h"

namespace qm::cli {

Result<std::vector<std::uint8_t>> Read_Whole_File(const std::string& path, std::size_t max_size) {
  std::string bytes;
  if (Status read = Read_Regular_File(path, max_size, bytes); !read) return read;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace qm::cli
