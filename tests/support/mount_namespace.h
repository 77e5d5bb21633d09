#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/network_namespace.h"

namespace qm::test {

// Runs `scenario` in a child process inside a mount namespace of its own (in a user namespace
// too when not root) with a fresh tmpfs on `folder`, so that device nodes made there exist for
// that child only and the machine's /dev is never touched (see Run_In_Child).
inline std::optional<std::string> Run_In_Private_Tmpfs(const std::filesystem::path& folder,
                                                       const std::function<std::string()>& scenario) {
  const auto enter = [&folder] {
    using network_namespace_detail::Write_Text;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
      if (!Write_Text("/proc/self/setgroups", "deny") ||
          !Write_Text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !Write_Text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
      }
    } else if (::unshare(CLONE_NEWNS) != 0) {
      return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0;
  };
  return Run_In_Child(enter, scenario);
}

// A character device node at `path` (inside a private tmpfs) that stands in for the machine's
// `machine_device` with the numbers `major`:`minor`: made with mknod where that is permitted,
// else the device bound over an empty file of the private tmpfs.
inline bool Make_Device_Stand_In(const std::filesystem::path& path, const char* machine_device, unsigned major,
                                 unsigned minor) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return ::mount(machine_device, path.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace qm::test
