#include "core/platform/posix_process_launcher.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace qm {
namespace {

// A copy of the program that another thread's child still holds open for writing makes
// execve fail with ETXTBSY until that child has run its own exec.
constexpr int kBusyTries = 50;
constexpr std::chrono::milliseconds kBusyPause{20};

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

// A descriptor that becomes readable when `pid` ends, or -1 (kernels before 5.3).
int Open_Process_Descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// This program's environment with `extra` ("NAME=value") in place of entries of the same names.
std::vector<std::string> Environment_With(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  const auto replaced = [&extra](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    return std::any_of(extra.begin(), extra.end(),
                       [name](const std::string& e) { return std::string_view(e).substr(0, e.find('=')) == name; });
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced(*entry)) entries.emplace_back(*entry);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

}  // namespace

PosixProcessLauncher::~PosixProcessLauncher() {
  Close_Process_Descriptor();
  if (current_ > 0) left_running_.push_back(current_);
  Reap_Ended();
}

Status PosixProcessLauncher::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  Reap_Ended();
  Close_Process_Descriptor();
  if (current_ > 0) left_running_.push_back(current_);
  current_ = -1;
  exit_code_.reset();

  Keep_Exit_Codes();
  std::string path = program.string();
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv = {path.data()};
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const CleanSignalAttributes attributes;
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (output_fd_ >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, output_fd_, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output_fd_, STDERR_FILENO);
  }
  std::vector<std::string> environment = Environment_With(environment_);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int spawned = 0;
  for (int attempt = 0; attempt < kBusyTries; ++attempt) {
    spawned = ::posix_spawn(&pid, path.c_str(), &actions, attributes.get(), argv.data(), envp.data());
    if (spawned != ETXTBSY) break;
    std::this_thread::sleep_for(kBusyPause);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return Status::Failed("cannot start " + path + ": " + std::strerror(spawned));
  current_ = pid;
  process_fd_ = Open_Process_Descriptor(pid);
  return Status::Ok();
}

void PosixProcessLauncher::Stop() {
  if (Is_Running()) ::kill(current_, SIGTERM);
}

bool PosixProcessLauncher::Is_Running() {
  Reap_Ended();
  if (current_ <= 0) return false;
  if (!Has_Ended(current_, exit_code_)) return true;
  current_ = -1;
  Close_Process_Descriptor();
  return false;
}

void PosixProcessLauncher::Wait_For_End(Clock& clock, std::int64_t duration_us) {
  if (current_ <= 0 || process_fd_ < 0) {
    clock.Sleep_Us(duration_us);
    return;
  }
  pollfd end{process_fd_, POLLIN, 0};
  const auto timeout_ms = static_cast<int>((duration_us + 999) / 1000);
  // An interrupted wait (a signal's handler ran) just returns early: the caller looks again.
  if (::poll(&end, 1, timeout_ms) < 0 && errno != EINTR) clock.Sleep_Us(duration_us);
}

void PosixProcessLauncher::Close_Process_Descriptor() {
  if (process_fd_ >= 0) ::close(process_fd_);
  process_fd_ = -1;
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
