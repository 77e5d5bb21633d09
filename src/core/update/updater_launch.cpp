/*
 * Works out how an updater has to be run, then runs it while the caller's windows stay serviced.
 * Updater_Command looks at the file's header through Is_Windows_Program and, where Wine is needed,
 * gets its path from Find_Wine; the ProgramCommand it returns is what Start_Program takes.
 * Start_Program alternates short waits on the launcher with pauses of the progress object until
 * the program ends or the time is up.
 */
#include "core/update/updater_launch.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <array>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace qm {
namespace {

#ifdef _WIN32
constexpr bool kRunsOnWindows = true;
#else
constexpr bool kRunsOnWindows = false;
#endif

bool Is_Executable_File(const std::filesystem::path& path) {
  std::error_code ec;
#ifdef _WIN32
  // Windows has no execute permission to ask for: a program is a file.
  return std::filesystem::is_regular_file(path, ec);
#else
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
#endif
}

// The first folder with a hit wins. Entries must start with a slash, so "/usr/bin::bin:/opt" tries
// only /usr/bin and /opt.
std::optional<std::filesystem::path> Find_On_Path(std::string_view name, const std::string& search_path) {
  std::string_view rest = search_path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty entry means the current folder; a Wine from there is never trusted.
    if (folder.empty() || folder.front() != '/') continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (Is_Executable_File(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

ProgramRun Start_Program(ProcessLauncher& launcher, Clock& clock, UpdateProgress& progress,
                         const ProgramCommand& command, std::int64_t max_wait_ms) {
  ProgramRun run;
  if (Status started = launcher.Start(command.program, command.arguments); !started) {
    run.start_failure = started.message();
    return run;
  }
  const std::int64_t start_us = clock.Now_Us();
  // The end is checked before the deadline, so a program that finished during the last wait counts
  // as Ended even when the limit has passed.
  while (launcher.Is_Running()) {
    const std::int64_t elapsed_us = clock.Now_Us() - start_us;
    if (elapsed_us >= max_wait_ms * 1000) {
      run.kind = ProgramRun::Kind::StillRunning;
      return run;
    }
    launcher.Wait_For_End(clock, kUpdaterPollMs * 1000);
    progress.Updater_Pause((clock.Now_Us() - start_us) / 1000);
  }
  run.kind = ProgramRun::Kind::Ended;
  run.exit_code = launcher.Exit_Code();
  return run;
}

bool Is_Windows_Program(const std::filesystem::path& program) {
  constexpr std::streamoff kHeaderOffsetAt = 0x3C;
  // A file that is missing, unreadable or too short fails one of the reads below and counts as no
  // Windows program.
  std::ifstream file(program, std::ios::binary);
  std::array<char, 2> magic{};
  if (!file.read(magic.data(), magic.size()) || magic[0] != 'M' || magic[1] != 'Z') return false;
  std::array<unsigned char, 4> offset_bytes{};
  if (!file.seekg(kHeaderOffsetAt) || !file.read(reinterpret_cast<char*>(offset_bytes.data()), offset_bytes.size())) {
    return false;
  }
  // The lowest byte comes first: 0x80, 0, 0, 0 gives 128. The top byte is widened before its shift
  // because 24 places could reach an int's sign bit.
  const std::uint32_t offset = offset_bytes[0] | offset_bytes[1] << 8 | offset_bytes[2] << 16 |
                               static_cast<std::uint32_t>(offset_bytes[3]) << 24;
  std::array<char, 4> signature{};
  if (!file.seekg(offset) || !file.read(signature.data(), signature.size())) return false;
  // The explicit length 4 keeps the two zero bytes, at which a plain literal would end.
  return std::string_view(signature.data(), signature.size()) == std::string_view("PE\0\0", 4);
}

std::optional<std::filesystem::path> Find_Wine(const std::filesystem::path& configured, const std::string& search_path) {
  // A configured path that is not executable ends the search; no other Wine is tried in its place.
  if (!configured.empty()) return Is_Executable_File(configured) ? std::optional(configured) : std::nullopt;
  for (const char* name : {"wine", "wine64"}) {
    if (auto found = Find_On_Path(name, search_path)) return found;
  }
  const std::filesystem::path debian_wine = "/usr/lib/wine/wine64";
  return Is_Executable_File(debian_wine) ? std::optional(debian_wine) : std::nullopt;
}

std::optional<ProgramCommand> Updater_Command(const std::filesystem::path& updater, const std::filesystem::path& wine) {
  // On Windows the system runs the updater itself, whatever kind of program it is.
  if (kRunsOnWindows || !Is_Windows_Program(updater)) return ProgramCommand{updater, {}};
  // getenv gives null when PATH is unset, and a std::string must not be built from null.
  const char* path = std::getenv("PATH");
  const auto found = Find_Wine(wine, path == nullptr ? "" : path);
  if (!found) return std::nullopt;
  return ProgramCommand{*found, {updater.string()}};
}

}  // namespace qm
