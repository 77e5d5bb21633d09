#include "core/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/platform/safe_file.h"

namespace qm {
namespace {

constexpr std::string_view kTempMarker = ".tmp-";
// Hard links to the files a set replaces, kept until every rename of the set has worked.
constexpr std::string_view kBackupMarker = ".old-";

std::string Hidden_Prefix(const std::filesystem::path& path, std::string_view marker) {
  std::string prefix = ".";
  prefix += path.filename().string();
  prefix += marker;
  return prefix;
}

std::filesystem::path Folder_Of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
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

Status Sync_Folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int error_number = fd < 0 ? errno : (::fsync(fd) == 0 ? 0 : errno);
  if (fd >= 0) ::close(fd);
  if (error_number == 0) return Status::Ok();
  return Status::Failed("Cannot flush the folder " + folder.string() + " to disk: " + std::strerror(error_number));
}

// A flushed temporary beside `path` holding `bytes`; its name in `temp_name`.
Status Write_Temporary(const std::filesystem::path& path, std::string_view bytes, std::string& temp_name) {
  if (Status target = Check_Replaceable(path); !target) return target;
  Remove_Stale_Temporaries(path);
  temp_name = (Folder_Of(path) / (Hidden_Prefix(path, kTempMarker) + "XXXXXX")).string();
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) {
    temp_name.clear();
    return System_Failure(path, errno);
  }
  Set_Final_Mode(fd, path);
  const bool written = Write_All(fd, bytes) && ::fsync(fd) == 0;
  int error_number = written ? 0 : errno;
  if (::close(fd) != 0 && written) error_number = errno;
  if (error_number == 0) return Status::Ok();
  ::unlink(temp_name.c_str());
  temp_name.clear();
  return System_Failure(path, error_number);
}

void Remove_Hidden(const std::filesystem::path& path, std::string_view marker) {
  const std::string prefix = Hidden_Prefix(path, marker);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(Folder_Of(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && it->is_regular_file(ec)) {
      std::filesystem::remove(it->path(), ec);
    }
  }
}

// One file of a set on its way: its temporary, and a link to the file it replaces (none when new).
struct SetMember {
  std::filesystem::path path;
  std::string temporary;
  std::string backup;
};

void Discard(const std::vector<SetMember>& members) {
  for (const SetMember& member : members) {
    if (!member.temporary.empty()) ::unlink(member.temporary.c_str());
    if (!member.backup.empty()) ::unlink(member.backup.c_str());
  }
}

// A hard link to the file at `path` under a fresh hidden name; nothing to keep when there is no file.
Status Keep_Old_File(const std::filesystem::path& path, std::string& backup) {
  Remove_Hidden(path, kBackupMarker);
  backup.clear();
  struct stat old_file {};
  if (::lstat(path.c_str(), &old_file) != 0) return errno == ENOENT ? Status::Ok() : System_Failure(path, errno);
  std::string name = (Folder_Of(path) / (Hidden_Prefix(path, kBackupMarker) + "XXXXXX")).string();
  // mkstemp reserves a fresh name; the link then takes the name's place.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return System_Failure(path, errno);
  ::close(fd);
  ::unlink(name.c_str());
  if (::link(path.c_str(), name.c_str()) != 0) return System_Failure(path, errno);
  backup = name;
  return Status::Ok();
}

// Puts back the old files of the members before `failed`, newest first.
Status Restore_Old_Files(const std::vector<SetMember>& members, std::size_t failed, const RenameFile& rename) {
  Status restored = Status::Ok();
  for (std::size_t i = failed; i-- > 0;) {
    const SetMember& member = members[i];
    const bool back = member.backup.empty() ? ::unlink(member.path.c_str()) == 0
                                            : rename(member.backup.c_str(), member.path.c_str()) == 0;
    if (!back && restored) restored = System_Failure(member.path, errno);
  }
  return restored;
}

}  // namespace

int Posix_Rename(const char* from, const char* to) { return ::rename(from, to); }

Status Write_File_Atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp_name;
  if (Status written = Write_Temporary(path, bytes, temp_name); !written) return written;
  if (::rename(temp_name.c_str(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temp_name.c_str());
    return System_Failure(path, error_number);
  }
  return Sync_Folder(Folder_Of(path));
}

Status Write_File_Set_Atomically(std::span<const FileContent> set, const RenameFile& rename) {
  std::vector<SetMember> members;
  for (const FileContent& file : set) {
    members.push_back({file.path, {}, {}});
    SetMember& member = members.back();
    Status prepared = Write_Temporary(file.path, file.bytes, member.temporary);
    if (prepared) prepared = Keep_Old_File(file.path, member.backup);
    if (!prepared) {
      Discard(members);
      return prepared;
    }
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (rename(members[i].temporary.c_str(), members[i].path.c_str()) == 0) continue;
    const Status failed = System_Failure(members[i].path, errno);
    const Status restored = Restore_Old_Files(members, i, rename);
    Discard(members);
    if (!restored) return Status::Failed(failed.message() + "; " + restored.message());
    return failed;
  }
  for (SetMember& member : members) member.temporary.clear();
  Discard(members);
  return set.empty() ? Status::Ok() : Sync_Folder(Folder_Of(set.front().path));
}

void Remove_Stale_Temporaries(const std::filesystem::path& path) { Remove_Hidden(path, kTempMarker); }

}  // namespace qm
