#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/output.h"

namespace qm::cli {

struct BatchSettings {
  std::filesystem::path workspace;  // holds Ethernet_Update.exe and MASTER
  int jobs = 4;                     // targets updated at the same time
  bool check = true;                // the project check before each compile
  std::filesystem::path wine;       // starts a Windows updater; empty: found on PATH
};

// --jobs: a whole number from 1 to 64.
std::optional<int> Jobs_Count(const std::string& text);

// Updates every converter of the targets file (see quillmere-cli update --help): each
// project checked and compiled once, then the composed device update per target, up to
// `jobs` at a time, each in a private copy of the workspace. One progress line per target,
// then the summary; the exit code is 0 only when every target succeeded.
int Run_Batch_Update(const std::filesystem::path& targets_file, const BatchSettings& settings, Output& out);

}  // namespace qm::cli
