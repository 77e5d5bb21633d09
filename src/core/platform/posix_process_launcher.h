#pragma once

#include "core/platform/process_launcher.h"

namespace qm {

// Placeholder until the launcher is built: nothing can be started.
class PosixProcessLauncher final : public ProcessLauncher {
 public:
  bool Start(const std::filesystem::path&) override { return false; }
  bool Is_Running() override { return false; }
};

}  // namespace qm
