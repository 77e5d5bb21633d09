#pragma once

#include <filesystem>
#include <fstream>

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

}  // namespace qm::test
