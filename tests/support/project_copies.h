/*
 * Gives a test projects that it may change: each copy gets a named folder in a temporary
 * workspace. That workspace is removed with the object, so a returned path must not be used after
 * it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm::test {

// Copies of the sample project in a throw-away folder, with texts of their files replaced.
class ProjectCopies {
 public:
  struct Edit {
    const char* file;
    std::string from, to;
  };

  // A second copy under the same name throws, because copy_file refuses a target that exists.
  std::filesystem::path Copy(const std::string& name, const std::vector<Edit>& edits = {}) {
    const std::filesystem::path dir = ws_.Root() / name;
    std::filesystem::create_directories(dir / "bin");
    for (const auto& entry : std::filesystem::directory_iterator(kSample)) {
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    }
    for (const Edit& edit : edits) {
      std::string text = Read_File(dir / edit.file);
      // Only the first match is replaced, and a later edit of the same file sees the text that the
      // earlier one left.
      const std::size_t at = text.find(edit.from);
      if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + edit.from);
      text.replace(at, edit.from.size(), edit.to);
      std::ofstream(dir / edit.file, std::ios::binary | std::ios::trunc) << text;
    }
    return dir;
  }

  const std::filesystem::path& Root() const { return ws_.Root(); }

 private:
  inline static const std::filesystem::path kSample =
      std::filesystem::path(QM_TEST_DATA_DIR) / "image" / "sample_project";
  TempWorkspace ws_;
};

}  // namespace qm::test
