#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace qm::test {

namespace network_namespace_detail {

inline bool Write_Text(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// A new user namespace (this user as its root) with a new network namespace whose loopback is
// up and where raw sockets may be opened (the scenarios forge datagrams with them).
inline bool Enter_Private_Network() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  if (!Write_Text("/proc/self/setgroups", "deny") ||
      !Write_Text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !Write_Text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags |= IFF_UP) &&
                  ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (fd >= 0) ::close(fd);
  const int raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
  if (raw >= 0) ::close(raw);
  return up && raw >= 0;
}

constexpr int kNotPermitted = 77;

}  // namespace network_namespace_detail

// Runs `scenario` in a child process once `enter` has put it into namespaces of its own.
// Nothing when `enter` fails (the system does not permit them; the caller then skips);
// otherwise what the scenario returned ("" for no fault). The pipe that carries the result is
// close-on-exec: a program the scenario starts and leaves running (a Wine server lingers after
// its last program) would otherwise hold its write end and keep the result from ending.
inline std::optional<std::string> Run_In_Child(const std::function<bool()>& enter,
                                               const std::function<std::string()>& scenario) {
  using namespace network_namespace_detail;
  int result_pipe[2];
  if (::pipe2(result_pipe, O_CLOEXEC) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(result_pipe[0]);
    if (!enter()) ::_exit(kNotPermitted);
    const std::string faults = scenario();
    const bool sent = ::write(result_pipe[1], faults.data(), faults.size()) == static_cast<ssize_t>(faults.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(result_pipe[1]);
  std::string faults;
  char chunk[4096];
  for (ssize_t got; (got = ::read(result_pipe[0], chunk, sizeof chunk)) != 0;) {
    if (got > 0)
      faults.append(chunk, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(result_pipe[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotPermitted) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the scenario's process ended abnormally; " + faults;
  return faults;
}

// Runs `scenario` in a child process inside a network namespace of its own, so that nothing
// it sends can leave it (see Run_In_Child).
inline std::optional<std::string> Run_In_Network_Namespace(const std::function<std::string()>& scenario) {
  return Run_In_Child(network_namespace_detail::Enter_Private_Network, scenario);
}

}  // namespace qm::test
