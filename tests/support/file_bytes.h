#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qm::test {

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string Read_File(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm::test
