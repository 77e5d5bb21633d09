/*
 * Checks what stands at a path and reads regular files whole within a byte limit, on POSIX
 * systems. The probe and the write check judge by stat, while the read opens first and judges the
 * open descriptor, so a file swapped in at the path afterwards cannot change what was checked.
 * Refusals share the wording of Kind_Of, and system errors that may come from a broken link go
 * through Cause_Of.
 */
#include "core/platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/base/number_text.h"
#include "core/platform/link_containment.h"

namespace qm {
namespace {

Status Failure(const std::filesystem::path& path, const std::string& cause) {
  return Status::Failed("Cannot read file " + path.string() + ": " + cause);
}

// Why what stands at `path` is no regular file.
std::string Kind_Of(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

// Takes the error as a number because the lstat here may overwrite errno. ENOENT and ELOOP alone
// would not tell a missing file from a bad link, so the path itself is looked at without following
// it.
std::string Cause_Of(const std::filesystem::path& path, int error_number) {
  struct stat link {};
  if ((error_number == ENOENT || error_number == ELOOP) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    return error_number == ELOOP ? "a symbolic link that loops" : "a symbolic link that leads nowhere";
  }
  return std::strerror(error_number);
}

// Closes on every early return of the read; a copy would close the same descriptor twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<bool> Probe_Regular_File(const std::filesystem::path& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    const int error_number = errno;
    struct stat link {};
    // Only when lstat finds no entry either is the path free; a dangling link gets past this and
    // is reported as a failure.
    if (error_number == ENOENT && ::lstat(path.c_str(), &link) != 0) return false;
    return Failure(path, Cause_Of(path, error_number));
  }
  if (!S_ISREG(target.st_mode)) return Failure(path, Kind_Of(target.st_mode));
  return true;
}

Result<std::string> Read_Regular_File(const std::filesystem::path& path, std::size_t max_size) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; fstat then refuses it.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failure(path, Cause_Of(path, errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Failure(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Failure(path, Kind_Of(info.st_mode));
  const std::string too_large = "it holds more than " + text::Whole_Text(max_size) + " bytes";
  // Refused before the buffer is sized, so a huge file costs no memory.
  if (static_cast<std::uintmax_t>(info.st_size) > max_size) return Failure(path, too_large);
  std::string bytes;
  // One byte past the expected size, so that a file that grew while read shows; never more
  // than one byte past the bound.
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  while (got <= max_size) {
    // With a limit of 10 and a file of 4 bytes the buffer starts at 5; if the file keeps growing
    // it becomes 10, then 11, and an 11th byte read ends the loop as too large.
    if (got == bytes.size()) bytes.resize(std::min(max_size + 1, 2 * bytes.size()));
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(path, std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_size) return Failure(path, too_large);
  // Drops the spare byte, and more if the file shrank meanwhile.
  bytes.resize(got);
  return bytes;
}

Status Check_Replaceable(const std::filesystem::path& path) {
  struct stat target {};
  // Whatever else keeps stat from answering is left to the write, which names it.
  if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return Status::Ok();
  return Status::Failed("Cannot write file " + path.string() + ": " + Kind_Of(target.st_mode) + "; nothing written");
}

Status Check_Stays_Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  // A path that is missing or cannot be examined also counts as no link here, and passes.
  if (!std::filesystem::is_symlink(path, ec)) return Status::Ok();
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return Failure(path, Cause_Of(path, ec.value()));
  return Check_Link_Target_Inside(path, target, folder);
}

std::string Read_Refusal(const std::filesystem::path& path) {
  return ::access(path.c_str(), R_OK) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace qm
