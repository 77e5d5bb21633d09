#include "cli/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qm::cli {

Result<std::vector<std::uint8_t>> Read_Whole_File(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Result<std::vector<std::uint8_t>>::Failed(std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[8192];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  const std::string reason = failed ? std::strerror(errno) : "";
  std::fclose(file);
  if (failed) return Result<std::vector<std::uint8_t>>::Failed(reason);
  return bytes;
}

}  // namespace qm::cli
