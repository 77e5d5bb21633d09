#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "core/platform/process_launcher.h"

namespace qm {

// Starts programs with posix_spawn, so that no shell ever reads the path. A program that
// is still running when the caller stops waiting is reaped later (at the next start or
// poll, or when the launcher goes), so no zombie stays behind.
class PosixProcessLauncher final : public ProcessLauncher {
 public:
  // `output_fd`, when not -1, receives the standard output and error of every program
  // started (the descriptor stays the caller's); otherwise they inherit this program's.
  // `environment` holds "NAME=value" entries that every program started gets in place of
  // (or beside) the inherited ones.
  explicit PosixProcessLauncher(int output_fd = -1, std::vector<std::string> environment = {})
      : output_fd_(output_fd), environment_(std::move(environment)) {}
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  // A start that meets ETXTBSY (a copy of the program still open for writing somewhere, for
  // a moment) is tried again for up to a second.
  Status Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
  bool Is_Running() override;
  std::optional<int> Exit_Code() override;
  // Sleeps on a process descriptor of the program, so its end wakes the wait at once.
  void Wait_For_End(Clock& clock, std::int64_t duration_us) override;
  // Asks the program last started to end (SIGTERM), if it still runs.
  void Stop();

 private:
  void Reap_Ended();
  void Close_Process_Descriptor();

  int output_fd_;
  std::vector<std::string> environment_;
  pid_t current_ = -1;
  int process_fd_ = -1;  // a pidfd of current_, or -1 where the kernel has none
  std::optional<int> exit_code_;
  std::vector<pid_t> left_running_;
};

}  // namespace qm
