#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/update/update_description.h"

namespace qm::test {

// A small file at every path that the update of `request` writes (whatever its option), so
// that the check of the update's files lets the update go on.
inline void Write_Update_Files(UpdateRequest request) {
  request.option = UpdateOption::FirmwareAndConfiguration;
  for (const std::filesystem::path& path : Update_File_Paths(request)) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "flash bytes";
  }
}

// The smallest file that reads as a Windows program: "MZ", the offset of the PE header at
// 0x3C, and "PE\0\0" there.
inline void Write_Windows_Program(const std::filesystem::path& path) {
  std::string bytes(0x40, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  bytes += std::string("PE\0\0", 4);
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace qm::test
