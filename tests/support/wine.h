#pragma once

// Wine for the tests that run the Windows programs of the cross build (the windows preset).

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/update/updater_launch.h"

namespace qm::test {

// The bin folder of the Windows cross build.
inline std::filesystem::path Windows_Bin_Dir() { return QM_WINDOWS_BIN_DIR; }

// The Wine on PATH, with a prefix of its own in `folder` and without its debug output, for
// this process and the programs it starts. Nothing when no Wine is installed.
inline std::optional<std::filesystem::path> Test_Wine(const std::filesystem::path& folder) {
  const char* search_path = std::getenv("PATH");
  auto wine = Find_Wine({}, search_path == nullptr ? "" : search_path);
  if (!wine) return std::nullopt;
  ::setenv("WINEPREFIX", (folder / "wine-prefix").c_str(), 1);
  ::setenv("WINEDEBUG", "-all", 1);
  return wine;
}

}  // namespace qm::test
