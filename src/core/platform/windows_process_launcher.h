#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/process_launcher.h"

namespace qm {

// Starts programs with CreateProcessW, never through a shell: the command line is quoted so
// that the program reads back exactly the arguments given. Every program started runs in one
// job object of the launcher that ends its processes when the launcher goes (the job is closed):
// an updater that outlived its bound, and whatever it started, does not stay behind.
class WindowsProcessLauncher final : public ProcessLauncher {
 public:
  // `output_fd`, when not -1, is a C runtime descriptor that receives the standard output and
  // error of every program started (the descriptor stays the caller's); otherwise they inherit
  // this program's. `environment` holds "NAME=value" entries that every program started gets in
  // place of (or beside) the inherited ones.
  explicit WindowsProcessLauncher(int output_fd = -1, std::vector<std::string> environment = {})
      : output_fd_(output_fd), environment_(std::move(environment)) {}
  ~WindowsProcessLauncher() override;
  WindowsProcessLauncher(const WindowsProcessLauncher&) = delete;
  WindowsProcessLauncher& operator=(const WindowsProcessLauncher&) = delete;

  Status Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
  bool Is_Running() override;
  std::optional<int> Exit_Code() override;
  // Sleeps on the program's process handle, so its end wakes the wait at once.
  void Wait_For_End(Clock& clock, std::int64_t duration_us) override;
  // Ends every program of the launcher's job (the one last started and all it started).
  void Stop();

 private:
  void Close_Process();

  int output_fd_;
  std::vector<std::string> environment_;
  void* job_ = nullptr;      // HANDLE of the job object, made at the first start
  void* process_ = nullptr;  // HANDLE of the program last started, until it has ended
  bool stopped_ = false;     // it was ended by Stop: no exit code of its own
  std::optional<int> exit_code_;
};

// The command line that hands `arguments` to `program` unchanged, quoted by the rules the
// C runtime (CommandLineToArgvW) reads them back with.
std::wstring Windows_Command_Line(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace qm
