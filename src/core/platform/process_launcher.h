#pragma once

#include <filesystem>
#include <optional>

namespace qm {

// Starts a program directly (never through a shell) and reports whether it still runs.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // False when the program could not be started.
  virtual bool Start(const std::filesystem::path& program) = 0;
  // True while the program last started is running.
  virtual bool Is_Running() = 0;
  // The exit code of the program last started once it has ended; nothing while it runs,
  // when it was ended by a signal, or when none was started.
  virtual std::optional<int> Exit_Code() = 0;
};

}  // namespace qm
