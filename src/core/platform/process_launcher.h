#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/status.h"

namespace qm {

// Starts a program directly (never through a shell) and reports whether it still runs.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts `program` with `arguments`: Ok, or why it could not be started (with the system's reason).
  virtual Status Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
  // True while the program last started is running.
  virtual bool Is_Running() = 0;
  // The exit code of the program last started once it has ended; nothing while it runs,
  // when it was ended by a signal, or when none was started.
  virtual std::optional<int> Exit_Code() = 0;
  // Waits up to `duration_us`, returning as soon as the program last started ends. A
  // launcher that cannot be told of the end sleeps the whole time on `clock`.
  virtual void Wait_For_End(Clock& clock, std::int64_t duration_us) { clock.Sleep_Us(duration_us); }
};

}  // namespace qm
