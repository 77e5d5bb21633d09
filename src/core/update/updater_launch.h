#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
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

// A program and its arguments, started directly (never through a shell).
struct ProgramCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;
};

// Starts the command and waits for its end, at most `max_wait_ms`; a program still running
// then is left to go on by itself. Each wait lasts up to kUpdaterPollMs and ends early when
// the program ends (where the launcher can tell); it is followed by a pause of `progress`
// with the time waited so far.
ProgramRun Start_Program(ProcessLauncher& launcher, Clock& clock, UpdateProgress& progress,
                         const ProgramCommand& command, std::int64_t max_wait_ms = kUpdaterWaitMs);

// Whether the file at `program` is a Windows program: the "MZ" header, and the "PE\0\0"
// signature at the offset that the header holds at 0x3C.
bool Is_Windows_Program(const std::filesystem::path& program);

// The Wine that starts a Windows updater: `configured` when it is given, otherwise the first
// "wine" or "wine64" in the folders of `search_path` (PATH's form), otherwise Debian's
// /usr/lib/wine/wine64. Nothing when that is no executable file.
std::optional<std::filesystem::path> Find_Wine(const std::filesystem::path& configured, const std::string& search_path);

// The command that starts `updater`: the updater itself, or Wine with the updater's path as
// its argument when it is a Windows program. Nothing for a Windows updater without Wine.
std::optional<ProgramCommand> Updater_Command(const std::filesystem::path& updater, const std::filesystem::path& wine);

}  // namespace qm
