#include "core/platform/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "core/base/number_text.h"
#include "core/platform/project_lock_holder.h"

namespace qm {
namespace {

constexpr std::chrono::milliseconds kRetryPause{5};

int Open_Lock_File(const std::filesystem::path& path) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // A lock file of another user, or a folder that can be read only: a read-only descriptor locks as well.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) return ::open(path.c_str(), O_RDONLY | kFlags);
  return fd;
}

Status Lock_Failure(const std::filesystem::path& project_dir, int error_number) {
  return Status::Failed("Cannot lock the project folder " + project_dir.string() + " for writing: " +
                        std::strerror(error_number));
}

// 0 once `fd` is locked; EWOULDBLOCK when another holds it still at `deadline`, else the reason.
int Lock_Before(int fd, std::chrono::steady_clock::time_point deadline) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return errno;
    std::this_thread::sleep_for(kRetryPause);
  }
  return 0;
}

// Whether the locked `fd` is still the file at `path`.
bool Still_At(int fd, const std::filesystem::path& path) {
  struct stat locked {}, named {};
  return ::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
         locked.st_ino == named.st_ino;
}

// "PID WRITER", as the holder of the lock left it in the file; printable characters only.
std::string Holder_At(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return "";
  char buffer[256];
  const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
  ::close(fd);
  return lock_holder::Holder_From_Bytes(std::string_view(buffer, got > 0 ? static_cast<size_t>(got) : 0));
}

void Name_Holder(int fd, std::string_view writer) {
  const std::string line = text::Whole_Text(::getpid()) + " " + std::string(writer) + "\n";
  // A descriptor that can only read leaves the file as it is; the lock holds all the same. The
  // line goes first and the file is cut to it after (dropping what a crashed writer left past it):
  // a file cut to nothing makes ext4 flush it to disk when it is closed, a write of its own.
  if (::pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) return;
  [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(line.size()));
}

}  // namespace

void ProjectLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked: a writer that opened it meanwhile finds it gone once it gets the
  // lock and opens the file afresh. A file that cannot be removed stays and serves the next writer.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

Result<ProjectLock> Lock_Project(const std::filesystem::path& project_dir, std::string_view writer,
                                 std::chrono::milliseconds wait) {
  const std::filesystem::path path = project_dir / kProjectLockFileName;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = Open_Lock_File(path);
    if (fd < 0) return Lock_Failure(project_dir, errno);
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
      ::close(fd);
      return Status::Failed("Cannot lock the project folder " + project_dir.string() + " for writing: its " +
                            kProjectLockFileName + " is not a file");
    }
    const int error_number = Lock_Before(fd, deadline);
    if (error_number != 0) {
      ::close(fd);
      if (error_number != EWOULDBLOCK) return Lock_Failure(project_dir, error_number);
      return lock_holder::Busy_Failure(project_dir, Holder_At(path));
    }
    if (Still_At(fd, path)) {
      Name_Holder(fd, writer);
      ProjectLock lock;
      lock.fd_ = fd;
      lock.path_ = path;
      return lock;
    }
    // The holder before removed the file as it finished: the lock is on a file no longer there.
    ::close(fd);
  }
}

}  // namespace qm
