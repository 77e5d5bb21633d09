#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/platform/clock.h"
#include "core/platform/process_launcher.h"
#include "core/update/update_progress.h"

namespace qm {

inline constexpr const char* kUpdaterFileName = "Ethernet_Update.exe";
inline constexpr std::int64_t kUpdaterWaitMs = 150000;
inline constexpr std::int64_t kUpdaterPollMs = 10;
// Set to "1" in the environment of the stand-in updater, it runs without its window. The
// description stays the only thing an updater is given, so the command line says it there
// and never by an argument that another updater would not know.
inline constexpr const char* kUpdaterHeadlessVariable = "QUILLMERE_UPDATER_HEADLESS";

// How the wait for a started program ended.
struct ProgramRun {
  enum class Kind { NotStarted, Ended, StillRunning };
  Kind kind = Kind::NotStarted;
  std::optional<int> exit_code;  // for Kind::Ended, when the program exited normally
  std::string start_failure;     // for Kind::NotStarted: why, with the system's reason
};

// Starts `program` without arguments and waits for its end, at most `max_wait_ms`; a
// program still running then is left to go on by itself. Each wait lasts up to
// kUpdaterPollMs and ends early when the program ends (where the launcher can tell); it
// is followed by a pause of `progress` with the time waited so far.
ProgramRun Start_Program(ProcessLauncher& launcher, Clock& clock, UpdateProgress& progress,
                         const std::filesystem::path& program, std::int64_t max_wait_ms = kUpdaterWaitMs);

}  // namespace qm
