#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/app/program_state.h"

namespace qm::test {

// A fresh workspace folder for one test, removed at the end; the state's folders
// point into it as they would beside the program.
class TempWorkspace {
 public:
  TempWorkspace() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("qm_ws_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempWorkspace() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempWorkspace(const TempWorkspace&) = delete;
  TempWorkspace& operator=(const TempWorkspace&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // Points the folders of `state` at this workspace (without creating them).
  void Apply_To(ProgramState& state) const {
    state.ExeDir = root_;
    state.MasterDir = root_ / "MASTER";
    state.ProjectsDir = root_ / "PROJECTS";
    state.LanguageDir = root_ / "LANGUAGE";
  }

 private:
  std::filesystem::path root_;
};

}  // namespace qm::test
