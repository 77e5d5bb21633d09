#include "core/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace qm {
namespace {

constexpr std::string_view kTempMarker = ".tmp-";

std::string Temporary_Prefix(const std::filesystem::path& path) {
  std::string prefix = ".";
  prefix += path.filename().string();
  prefix += kTempMarker;
  return prefix;
}

Status System_Failure(const std::filesystem::path& path, int error_number) {
  return Status::Failed("Cannot write file " + path.string() + ": " + std::strerror(error_number));
}

bool Write_All(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// mkstemp creates the file private to the user; the replacement keeps the mode of
// the file it replaces, or gets the usual mode of a new file.
void Set_Final_Mode(int fd, const std::filesystem::path& path) {
  struct stat old_file {};
  const mode_t mode = ::stat(path.c_str(), &old_file) == 0 ? (old_file.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
}

void Sync_Folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status Write_File_Atomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temp_name = (folder / (Temporary_Prefix(path) + "XXXXXX")).string();
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return System_Failure(path, errno);
  Set_Final_Mode(fd, path);

  const bool written = Write_All(fd, bytes) && ::fsync(fd) == 0;
  int error_number = written ? 0 : errno;
  if (::close(fd) != 0 && written) error_number = errno;
  if (error_number == 0 && ::rename(temp_name.c_str(), path.c_str()) != 0) error_number = errno;
  if (error_number != 0) {
    ::unlink(temp_name.c_str());
    return System_Failure(path, error_number);
  }
  Sync_Folder(folder);
  return Status::Ok();
}

void Remove_Stale_Temporaries(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string prefix = Temporary_Prefix(path);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && it->is_regular_file(ec)) {
      std::filesystem::remove(it->path(), ec);
    }
  }
}

}  // namespace qm
