#include "core/platform/posix_process_launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>

extern char** environ;

namespace qm {
namespace {

// The child starts with no signal blocked and every signal at its default action,
// whatever the configurator set up for itself.
class CleanSignalAttributes {
 public:
  CleanSignalAttributes() {
    ::posix_spawnattr_init(&attr_);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    ::posix_spawnattr_setsigdefault(&attr_, &all);
    ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~CleanSignalAttributes() { ::posix_spawnattr_destroy(&attr_); }
  CleanSignalAttributes(const CleanSignalAttributes&) = delete;
  CleanSignalAttributes& operator=(const CleanSignalAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// True when `pid` has ended (and is now reaped). `exit_code` then holds its exit code, or
// nothing when it was killed or the system reaped it itself and kept no status.
bool Has_Ended(pid_t pid, std::optional<int>& exit_code) {
  int status = 0;
  const pid_t waited = ::waitpid(pid, &status, WNOHANG);
  if (waited == 0) return false;
  exit_code.reset();
  if (waited == pid && WIFEXITED(status)) exit_code = WEXITSTATUS(status);
  return true;
}

// With SIGCHLD ignored (a disposition inherited from whoever started the program) the system
// reaps every child itself and its exit code is lost; the default action keeps it for waitpid.
void Keep_Exit_Codes() {
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN || (current.sa_flags & SA_NOCLDWAIT) != 0) std::signal(SIGCHLD, SIG_DFL);
}

}  // namespace

PosixProcessLauncher::~PosixProcessLauncher() {
  if (current_ > 0) left_running_.push_back(current_);
  Reap_Ended();
}

bool PosixProcessLauncher::Start(const std::filesystem::path& program) {
  Reap_Ended();
  if (current_ > 0) left_running_.push_back(current_);
  current_ = -1;
  exit_code_.reset();

  Keep_Exit_Codes();
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  const CleanSignalAttributes attributes;
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (output_fd_ >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, output_fd_, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output_fd_, STDERR_FILENO);
  }
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, attributes.get(), argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  current_ = pid;
  return true;
}

bool PosixProcessLauncher::Is_Running() {
  Reap_Ended();
  if (current_ <= 0) return false;
  if (!Has_Ended(current_, exit_code_)) return true;
  current_ = -1;
  return false;
}

std::optional<int> PosixProcessLauncher::Exit_Code() {
  if (Is_Running()) return std::nullopt;
  return exit_code_;
}

void PosixProcessLauncher::Reap_Ended() {
  std::optional<int> ignored;
  std::erase_if(left_running_, [&ignored](pid_t pid) { return Has_Ended(pid, ignored); });
}

}  // namespace qm
