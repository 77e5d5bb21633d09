#include "core/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/base/number_text.h"
#include "core/platform/safe_file.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempMarker = ".tmp-";
// Kept copies of replaced files, which earlier versions left beside a bank file after a crash.
constexpr std::string_view kBackupMarker = ".old-";
// The new copy of a set's folder, and (where folders cannot be exchanged) the old one set aside.
constexpr std::string_view kNewSetMarker = ".set-";
constexpr std::string_view kOldSetMarker = ".old-";
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkstemp and mkdtemp

// ".NAME" + marker: how the hidden entries of a file or folder named NAME begin.
std::string Hidden_Name_Prefix(std::string_view name, std::string_view marker) {
  std::string prefix = ".";
  prefix.append(name).append(marker);
  return prefix;
}

std::string Hidden_Prefix(const fs::path& path, std::string_view marker) {
  return Hidden_Name_Prefix(path.filename().string(), marker);
}

fs::path Folder_Of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

Status System_Failure(const fs::path& path, int error_number) {
  return Status::Failed("Cannot write file " + path.string() + ": " + std::strerror(error_number));
}

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes it now: the system's reason when that fails, else 0.
  int Close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

 private:
  int fd_;
};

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

// The mode a replacement gets: that of the file it replaces, or the usual mode of a new file.
mode_t Final_Mode(const fs::path& path) {
  struct stat old_file {};
  return ::stat(path.c_str(), &old_file) == 0 ? (old_file.st_mode & 07777) : 0644;
}

Status Sync_Folder(const fs::path& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int error_number = !fd.ok() ? errno : (::fsync(fd.get()) == 0 ? 0 : errno);
  if (error_number == 0) return Status::Ok();
  return Status::Failed("Cannot flush the folder " + folder.string() + " to disk: " + std::strerror(error_number));
}

// Writes `bytes` into the open file `fd`, flushed to disk unless `flush` is false; the
// system's reason on failure, else 0.
int Fill_And_Close(int fd, std::string_view bytes, bool flush) {
  const bool written = Write_All(fd, bytes) && (!flush || ::fsync(fd) == 0);
  int error_number = written ? 0 : errno;
  if (::close(fd) != 0 && written) error_number = errno;
  return error_number;
}

// "PREFIX<pid>-" for the names this process gives its temporaries.
std::string Own_Prefix(const fs::path& path, std::string_view marker) {
  return Hidden_Prefix(path, marker) + text::Whole_Text(::getpid()) + "-";
}

// The name of a temporary beside `path` holding `bytes`, flushed unless it is handed over.
Result<std::string> Write_Temporary(const fs::path& path, std::string_view bytes, Keeping keeping) {
  if (Status target = Check_Replaceable(path); !target) return target;
  Remove_Stale_Temporaries(path);
  std::string temp_name = (Folder_Of(path) / (Own_Prefix(path, kTempMarker) + "XXXXXX")).string();
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return System_Failure(path, errno);
  // mkstemp creates the file private to the user.
  ::fchmod(fd, Final_Mode(path));
  const int error_number = Fill_And_Close(fd, bytes, keeping == Keeping::Durable);
  if (error_number == 0) return temp_name;
  ::unlink(temp_name.c_str());
  return System_Failure(path, error_number);
}

// Whether a hidden name's unique part belongs to a writer that has ended: "XXXXXX" (earlier
// versions, which named no writer) or "<pid>-XXXXXX" of a process that no longer runs.
bool Left_By_Ended_Writer(std::string_view unique) {
  if (unique.size() == kUniqueLength) return true;
  if (unique.size() < kUniqueLength + 2 || unique[unique.size() - kUniqueLength - 1] != '-') return false;
  const std::string_view digits = unique.substr(0, unique.size() - kUniqueLength - 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The hidden entries of `folder` under any of `prefixes` that writers which have ended left, in
// the order of `prefixes`; the folder is read once, by its entries' names only (every write
// of a set reads its folder and the parent this way, most often to find nothing).
std::vector<std::vector<fs::path>> Leftovers_In(const fs::path& folder, std::span<const std::string> prefixes) {
  std::vector<std::vector<fs::path>> found(prefixes.size());
  DIR* const entries = ::opendir(folder.c_str());
  if (entries == nullptr) return found;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
      if (name.starts_with(prefixes[i]) && Left_By_Ended_Writer(name.substr(prefixes[i].size()))) {
        found[i].push_back(folder / name);
      }
    }
  }
  ::closedir(entries);
  return found;
}

// The hidden entries beside `path` under `marker` that writers which have ended left.
std::vector<fs::path> Leftovers(const fs::path& path, std::string_view marker) {
  const std::string prefix[] = {Hidden_Prefix(path, marker)};
  return std::move(Leftovers_In(Folder_Of(path), prefix).front());
}

void Remove_Regular_Files(const std::vector<fs::path>& leftovers) {
  std::error_code ec;
  for (const fs::path& leftover : leftovers) {
    if (fs::is_regular_file(fs::symlink_status(leftover, ec))) fs::remove(leftover, ec);
  }
}

bool Is_Set_Member(std::span<const FileContent> set, const std::string& name) {
  for (const FileContent& file : set) {
    if (file.name == name) return true;
  }
  return false;
}

bool Same_File(const fs::path& first, const fs::path& second) {
  struct stat a {}, b {};
  return ::lstat(first.c_str(), &a) == 0 && ::lstat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Empties and removes a copy of `folder` that a write left: the set's files go; every other
// entry is a second link of one in `folder` and goes too, or, when `folder` lacks it (it came
// into the old folder while the write ran), moves there. Whatever cannot be placed stays, and
// so does the copy.
void Clear_Copy(const fs::path& copy, const fs::path& folder, std::span<const FileContent> set) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(copy, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  for (const fs::path& entry : entries) {
    const std::string name = entry.filename().string();
    const fs::path in_folder = folder / name;
    if (Is_Set_Member(set, name) || Same_File(entry, in_folder)) {
      if (!fs::is_directory(fs::symlink_status(entry, ec))) ::unlink(entry.c_str());
    } else if (!fs::exists(fs::symlink_status(in_folder, ec))) {
      ::rename(entry.c_str(), in_folder.c_str());
    }
  }
  ::rmdir(copy.c_str());
}

// What an interrupted set write left beside `folder`: an old folder set aside with no folder in
// its place goes back first; every copy is then cleared, and so are the set's files' temporaries
// and kept copies within `folder`.
void Recover_Set_Folder(const fs::path& folder, std::span<const FileContent> set) {
  std::error_code ec;
  const std::string copy_prefixes[] = {Hidden_Prefix(folder, kOldSetMarker), Hidden_Prefix(folder, kNewSetMarker)};
  std::vector<std::vector<fs::path>> copies = Leftovers_In(Folder_Of(folder), copy_prefixes);
  std::vector<fs::path>& set_aside = copies.front();
  if (!set_aside.empty() && !fs::exists(fs::symlink_status(folder, ec)) &&
      ::rename(set_aside.front().c_str(), folder.c_str()) == 0) {
    set_aside.erase(set_aside.begin());
  }
  for (const std::vector<fs::path>& of_marker : copies) {
    for (const fs::path& copy : of_marker) {
      if (fs::is_directory(fs::symlink_status(copy, ec))) Clear_Copy(copy, folder, set);
    }
  }
  std::vector<std::string> file_prefixes;
  for (const FileContent& file : set) {
    for (std::string_view marker : {kTempMarker, kBackupMarker}) {
      file_prefixes.push_back(Hidden_Name_Prefix(file.name, marker));
    }
  }
  for (const std::vector<fs::path>& leftovers : Leftovers_In(folder, file_prefixes)) Remove_Regular_Files(leftovers);
}

// Whether `path` is a regular file of exactly `bytes`, read in one go into room for one byte
// more (a file that grew shows). Any doubt, a short read included, counts as not held: the set
// is then written anew.
bool Holds_Bytes(const fs::path& path, std::string_view bytes) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!fd.ok() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) != bytes.size()) {
    return false;
  }
  const std::unique_ptr<char[]> held = std::make_unique_for_overwrite<char[]>(bytes.size() + 1);
  ssize_t got = 0;
  do {
    got = ::read(fd.get(), held.get(), bytes.size() + 1);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(bytes.size()) && std::memcmp(held.get(), bytes.data(), bytes.size()) == 0;
}

bool Set_Unchanged(const fs::path& folder, std::span<const FileContent> set) {
  for (const FileContent& file : set) {
    if (!Holds_Bytes(folder / file.name, file.bytes)) return false;
  }
  return true;
}

// A fresh empty folder beside `folder` under `marker`, with the mode of `folder`.
Result<fs::path> Make_Copy_Folder(const fs::path& folder, std::string_view marker, mode_t mode) {
  std::string name = (Folder_Of(folder) / (Own_Prefix(folder, marker) + "XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) return System_Failure(folder, errno);
  ::chmod(name.c_str(), mode);
  return fs::path(name);
}

// Starts writing the file's data to disk without waiting for it (where the system can), so
// that the files of a set go to the disk together and each flush after finds its data there.
void Start_Write_Back([[maybe_unused]] int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

// The new set's files in `copy`, each flushed, with the modes of the files they replace. All
// are written before the first is flushed: one flush after another costs the disk's time
// once per file, data that is on its way already much less.
Status Write_Set_Files(const fs::path& copy, const fs::path& folder, std::span<const FileContent> set) {
  std::vector<Descriptor> files;
  files.reserve(set.size());
  for (const FileContent& file : set) {
    const fs::path path = copy / file.name;
    Descriptor& fd = files.emplace_back(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.ok()) return System_Failure(folder / file.name, errno);
    ::fchmod(fd.get(), Final_Mode(folder / file.name));
    if (!Write_All(fd.get(), file.bytes)) return System_Failure(folder / file.name, errno);
    Start_Write_Back(fd.get());
  }
  for (std::size_t i = 0; i < set.size(); ++i) {
    const int error_number = ::fsync(files[i].get()) == 0 ? files[i].Close() : errno;
    if (error_number != 0) return System_Failure(folder / set[i].name, error_number);
  }
  return Status::Ok();
}

// Every entry of `folder` other than the set's, linked into `copy` under its name.
Status Carry_Other_Entries(const fs::path& folder, const fs::path& copy, std::span<const FileContent> set) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return System_Failure(folder, ec.value());
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A folder in the place of one of the set's files is refused too: the old set's copy
    // could not be cleared of it.
    if (fs::is_directory(fs::symlink_status(it->path(), ec))) {
      return Status::Failed("Cannot write the files of " + folder.string() + ": it holds the folder " + name +
                            ", which a new set of its files cannot carry; move it elsewhere");
    }
    if (Is_Set_Member(set, name)) continue;
    if (::link(it->path().c_str(), (copy / name).c_str()) != 0) {
      return Status::Failed("Cannot write the files of " + folder.string() + ": " + name +
                            " cannot be carried into the new set: " + std::strerror(errno));
    }
  }
  if (ec) return System_Failure(folder, ec.value());
  return Status::Ok();
}

bool Cannot_Exchange(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP;
}

// Puts `copy` in the place of `folder` by two renames; the old folder ends up under the fresh
// name beside it that is returned. On failure `copy` is still where it was.
Result<fs::path> Replace_By_Renames(const fs::path& folder, const fs::path& copy, mode_t mode) {
  Result<fs::path> aside = Make_Copy_Folder(folder, kOldSetMarker, mode);
  if (!aside) return aside.status();
  // The empty folder only reserves the name: a rename replaces an empty folder.
  if (::rename(folder.c_str(), aside->c_str()) != 0) {
    const int error_number = errno;
    ::rmdir(aside->c_str());
    return System_Failure(folder, error_number);
  }
  if (::rename(copy.c_str(), folder.c_str()) != 0) {
    const int error_number = errno;
    ::rename(aside->c_str(), folder.c_str());
    return System_Failure(folder, error_number);
  }
  return aside;
}

// Places the flushed `copy` where `folder` is; returns where the old folder is then. On failure
// `copy` is still where it was.
Result<fs::path> Put_In_Place(const fs::path& folder, const fs::path& copy, mode_t mode,
                              const ExchangeFolders& exchange) {
  if (exchange(copy.c_str(), folder.c_str()) == 0) return copy;
  const int error_number = errno;
  if (!Cannot_Exchange(error_number)) return System_Failure(folder, error_number);
  return Replace_By_Renames(folder, copy, mode);
}

}  // namespace

int System_Exchange_Folders(const char* first, const char* second) {
  return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

Status Write_File_Atomically(const fs::path& path, std::string_view bytes, Keeping keeping) {
  const Result<std::string> temp_name = Write_Temporary(path, bytes, keeping);
  if (!temp_name) return temp_name.status();
  if (::rename(temp_name->c_str(), path.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temp_name->c_str());
    return System_Failure(path, error_number);
  }
  return keeping == Keeping::Durable ? Sync_Folder(Folder_Of(path)) : Status::Ok();
}

Result<SetWrite> Write_File_Set_Atomically(const fs::path& given, std::span<const FileContent> set,
                                           const ExchangeFolders& exchange) {
  std::error_code ec;
  // A folder reached through a link is replaced where it lies; the link stays as it is.
  const bool link = fs::is_symlink(fs::symlink_status(given, ec));
  const fs::path folder = link ? fs::canonical(given, ec) : given;
  if (link && ec) return System_Failure(given, ec.value());
  Recover_Set_Folder(folder, set);
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0) return System_Failure(folder, errno);
  if (!S_ISDIR(folder_status.st_mode)) return System_Failure(folder, ENOTDIR);
  if (Set_Unchanged(folder, set)) return SetWrite::Unchanged;

  const mode_t mode = folder_status.st_mode & 07777;
  Result<fs::path> copy = Make_Copy_Folder(folder, kNewSetMarker, mode);
  if (!copy) return copy.status();
  Status placed = Write_Set_Files(*copy, folder, set);
  if (placed) placed = Carry_Other_Entries(folder, *copy, set);
  if (placed) placed = Sync_Folder(*copy);
  fs::path old_copy = *copy;
  if (placed) {
    Result<fs::path> put = Put_In_Place(folder, *copy, mode, exchange);
    placed = put.status();
    if (put) old_copy = std::move(*put);
  }
  const Status synced = placed ? Sync_Folder(Folder_Of(folder)) : Status::Ok();
  Clear_Copy(old_copy, folder, set);
  if (!placed) return placed;
  if (!synced) return synced;
  return SetWrite::Written;
}

Status Append_Line_Durably(const fs::path& path, std::string_view line) {
  const auto failure = [&path](const char* what, int error_number) {
    return Status::Failed(std::string(what) + " " + path.string() + ": " + std::strerror(error_number));
  };
  const Descriptor fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd.ok()) return failure("cannot open", errno);
  const off_t size = ::lseek(fd.get(), 0, SEEK_END);
  char last = '\n';
  const bool cut_off = size > 0 && ::pread(fd.get(), &last, 1, size - 1) == 1 && last != '\n';
  if (!Write_All(fd.get(), cut_off ? "\n" + std::string(line) : line)) return failure("cannot write", errno);
  if (::fsync(fd.get()) != 0) return failure("cannot flush", errno);
  return Status::Ok();
}

void Remove_Stale_Temporaries(const fs::path& path) { Remove_Regular_Files(Leftovers(path, kTempMarker)); }

}  // namespace qm
