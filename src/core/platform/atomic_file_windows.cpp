// Whole-file replacement on Windows: the bytes go to a temporary beside the target named by
// its writer's process id, written through to the disk (FlushFileBuffers), which then takes
// the target's place (ReplaceFileW, which keeps the old file's attributes, or MoveFileExW with
// write-through for a new one). Windows cannot exchange two folders in one step: a set of files
// is put in place by two renames, written through, and the next write repairs what a crash
// between them left (see Write_File_Set_Atomically).
#include "core/platform/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>
#include <string>

#include "core/base/number_text.h"
#include "core/platform/safe_file.h"
#include "core/platform/windows_text.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempMarker = ".tmp-";
// The new copy of a set's folder, and the old one set aside.
constexpr std::string_view kNewSetMarker = ".set-";
constexpr std::string_view kOldSetMarker = ".old-";
// Kept copies of replaced files, which earlier versions left beside a bank file after a crash.
constexpr std::string_view kBackupMarker = ".old-";
constexpr std::size_t kUniqueLength = 6;

std::string Hidden_Prefix(const fs::path& path, std::string_view marker = kTempMarker) {
  return "." + path.filename().string() + std::string(marker);
}

fs::path Folder_Of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

Status System_Failure(const fs::path& path, DWORD error) {
  return Status::Failed("Cannot write file " + path.string() + ": " + windows::Error_Text(error));
}

// "<prefix><pid>-" and six letters made of the time and a counter; CREATE_NEW refuses a taken one.
fs::path Temporary_Name(const fs::path& path, std::string_view marker = kTempMarker) {
  static std::atomic<unsigned long long> counter{0};
  unsigned long long seed = ::GetTickCount64() * 1000003ULL + counter++;
  std::string unique;
  for (std::size_t i = 0; i < kUniqueLength; ++i, seed /= 36) unique += "abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
  return Folder_Of(path) / (Hidden_Prefix(path, marker) + text::Whole_Text(::GetCurrentProcessId()) + "-" + unique);
}

bool Write_All(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The name of a flushed temporary beside `path` holding `bytes`.
Result<fs::path> Write_Temporary(const fs::path& path, std::string_view bytes) {
  HANDLE file = INVALID_HANDLE_VALUE;
  fs::path temporary;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = Temporary_Name(path);
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return System_Failure(path, ::GetLastError());
  const bool written = Write_All(file, bytes) && ::FlushFileBuffers(file);
  const DWORD error = written ? 0 : ::GetLastError();
  ::CloseHandle(file);
  if (written) return temporary;
  ::DeleteFileW(temporary.c_str());
  return System_Failure(path, error);
}

bool Exists(const fs::path& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The temporary takes the target's place in one step.
bool Replace_With(const fs::path& temporary, const fs::path& path) {
  if (Exists(path) &&
      ::ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return true;
  }
  return ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Whether the "<pid>-XXXXXX" (or the "XXXXXX" of a writer that named no process) of a
// temporary belongs to a writer that has ended.
bool Left_By_Ended_Writer(std::string_view unique) {
  if (unique.size() == kUniqueLength) return true;
  if (unique.size() < kUniqueLength + 2 || unique[unique.size() - kUniqueLength - 1] != '-') return false;
  const std::string_view digits = unique.substr(0, unique.size() - kUniqueLength - 1);
  DWORD pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid == 0) return false;
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD exit_code = 0;
  const bool ended = ::GetExitCodeProcess(process, &exit_code) && exit_code != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

// The hidden entries beside `path` under `marker` that writers which have ended left.
std::vector<fs::path> Leftovers(const fs::path& path, std::string_view marker) {
  const std::string prefix = Hidden_Prefix(path, marker);
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(Folder_Of(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && Left_By_Ended_Writer(std::string_view(name).substr(prefix.size()))) {
      found.push_back(it->path());
    }
  }
  return found;
}

bool Is_Set_Member(std::span<const FileContent> set, const std::string& name) {
  return std::any_of(set.begin(), set.end(), [&name](const FileContent& file) { return file.name == name; });
}

bool Is_Folder(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// One rename of a file or a folder, written through to the disk before it returns.
bool Rename(const fs::path& from, const fs::path& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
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
    if (Is_Set_Member(set, name) || fs::equivalent(entry, in_folder, ec)) {
      if (!Is_Folder(entry)) ::DeleteFileW(entry.c_str());
    } else if (!Exists(in_folder)) {
      Rename(entry, in_folder);
    }
  }
  ::RemoveDirectoryW(copy.c_str());
}

// What an interrupted set write left beside `folder`: an old folder set aside with no folder in
// its place goes back first; every copy is then cleared.
void Recover_Set_Folder(const fs::path& folder, std::span<const FileContent> set) {
  const std::vector<fs::path> set_aside = Leftovers(folder, kOldSetMarker);
  if (!set_aside.empty() && !Exists(folder)) Rename(set_aside.front(), folder);
  for (std::string_view marker : {kOldSetMarker, kNewSetMarker}) {
    for (const fs::path& copy : Leftovers(folder, marker)) {
      if (Is_Folder(copy)) Clear_Copy(copy, folder, set);
    }
  }
  // Temporaries of the set's files, and the kept copies that earlier versions left beside them.
  for (const FileContent& file : set) {
    for (std::string_view marker : {kTempMarker, kBackupMarker}) {
      for (const fs::path& leftover : Leftovers(folder / file.name, marker)) {
        if (!Is_Folder(leftover)) ::DeleteFileW(leftover.c_str());
      }
    }
  }
}

bool Set_Unchanged(const fs::path& folder, std::span<const FileContent> set) {
  return std::all_of(set.begin(), set.end(), [&folder](const FileContent& file) {
    const Result<std::string> held = Read_Regular_File(folder / file.name, file.bytes.size());
    return held && *held == file.bytes;
  });
}

// A fresh empty folder beside `folder` under `marker`.
Result<fs::path> Make_Copy_Folder(const fs::path& folder, std::string_view marker) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path copy = Temporary_Name(folder, marker);
    if (::CreateDirectoryW(copy.c_str(), nullptr)) return copy;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return System_Failure(folder, ::GetLastError());
}

// The new set's files in `copy`, each written through to the disk.
Status Write_Set_Files(const fs::path& copy, const fs::path& folder, std::span<const FileContent> set) {
  for (const FileContent& file : set) {
    const fs::path path = copy / file.name;
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return System_Failure(folder / file.name, ::GetLastError());
    const bool written = Write_All(handle, file.bytes) && ::FlushFileBuffers(handle);
    const DWORD error = written ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    if (!written) return System_Failure(folder / file.name, error);
  }
  return Status::Ok();
}

// Every entry of `folder` other than the set's, linked into `copy` under its name.
Status Carry_Other_Entries(const fs::path& folder, const fs::path& copy, std::span<const FileContent> set) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return Status::Failed("Cannot write file " + folder.string() + ": " + ec.message());
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A folder in the place of one of the set's files is refused too: the old set's copy
    // could not be cleared of it.
    if (Is_Folder(it->path())) {
      return Status::Failed("Cannot write the files of " + folder.string() + ": it holds the folder " + name +
                            ", which a new set of its files cannot carry; move it elsewhere");
    }
    if (Is_Set_Member(set, name)) continue;
    if (!::CreateHardLinkW((copy / name).c_str(), it->path().c_str(), nullptr)) {
      return Status::Failed("Cannot write the files of " + folder.string() + ": " + name +
                            " cannot be carried into the new set: " + windows::Error_Text(::GetLastError()));
    }
  }
  if (ec) return Status::Failed("Cannot write file " + folder.string() + ": " + ec.message());
  return Status::Ok();
}

// Puts `copy` in the place of `folder` by two renames; the old folder ends up under the fresh
// name beside it that is returned. On failure `copy` is still where it was.
Result<fs::path> Replace_By_Renames(const fs::path& folder, const fs::path& copy) {
  const fs::path aside = Temporary_Name(folder, kOldSetMarker);
  if (!Rename(folder, aside)) return System_Failure(folder, ::GetLastError());
  if (!Rename(copy, folder)) {
    const DWORD error = ::GetLastError();
    Rename(aside, folder);
    return System_Failure(folder, error);
  }
  return aside;
}

}  // namespace

Status Write_File_Atomically(const fs::path& path, std::string_view bytes, Keeping) {
  if (Status target = Check_Replaceable(path); !target) return target;
  Remove_Stale_Temporaries(path);
  const Result<fs::path> temporary = Write_Temporary(path, bytes);
  if (!temporary) return temporary.status();
  if (!Replace_With(*temporary, path)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temporary->c_str());
    return System_Failure(path, error);
  }
  return Status::Ok();
}

Status Append_Line_Durably(const fs::path& path, std::string_view line) {
  const auto failure = [&path](const char* what, DWORD error) {
    return Status::Failed(std::string(what) + " " + path.string() + ": " + windows::Error_Text(error));
  };
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failure("cannot open", ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(file);
    return failure("cannot open", ERROR_CANT_ACCESS_FILE);
  }
  LARGE_INTEGER size{};
  char last = '\n';
  DWORD got = 0;
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(size.QuadPart - 1);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    if (!::ReadFile(file, &last, 1, &got, &at)) got = 0;
  }
  const bool cut_off = got == 1 && last != '\n';
  Status done = Status::Ok();
  if (!Write_All(file, cut_off ? "\n" + std::string(line) : std::string(line))) {
    done = failure("cannot write", ::GetLastError());
  } else if (!::FlushFileBuffers(file)) {
    done = failure("cannot flush", ::GetLastError());
  }
  ::CloseHandle(file);
  return done;
}

void Remove_Stale_Temporaries(const fs::path& path) {
  const std::string prefix = Hidden_Prefix(path);
  std::error_code ec;
  for (fs::directory_iterator it(Folder_Of(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && Left_By_Ended_Writer(std::string_view(name).substr(prefix.size())) &&
        it->is_regular_file(ec)) {
      fs::remove(it->path(), ec);
    }
  }
}

int System_Exchange_Folders(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}

Result<SetWrite> Write_File_Set_Atomically(const fs::path& given, std::span<const FileContent> set,
                                           const ExchangeFolders& exchange) {
  std::error_code ec;
  // A folder reached through a link is replaced where it lies; the link stays as it is.
  const bool link = fs::is_symlink(fs::symlink_status(given, ec));
  const fs::path folder = link ? fs::canonical(given, ec) : given;
  if (link && ec) return Status::Failed("Cannot write file " + given.string() + ": " + ec.message());
  Recover_Set_Folder(folder, set);
  if (!Is_Folder(folder)) {
    const DWORD error = Exists(folder) ? ERROR_DIRECTORY : ::GetLastError();
    return System_Failure(folder, error);
  }
  if (Set_Unchanged(folder, set)) return SetWrite::Unchanged;

  Result<fs::path> copy = Make_Copy_Folder(folder, kNewSetMarker);
  if (!copy) return copy.status();
  Status placed = Write_Set_Files(*copy, folder, set);
  if (placed) placed = Carry_Other_Entries(folder, *copy, set);
  fs::path old_copy = *copy;
  if (placed && exchange(fs::path(*copy).string().c_str(), folder.string().c_str()) != 0) {
    const int error_number = errno;
    if (error_number == ENOSYS || error_number == EINVAL || error_number == EOPNOTSUPP) {
      Result<fs::path> put = Replace_By_Renames(folder, *copy);
      placed = put.status();
      if (put) old_copy = std::move(*put);
    } else {
      placed = Status::Failed("Cannot write file " + folder.string() + ": " + std::strerror(error_number));
    }
  }
  Clear_Copy(old_copy, folder, set);
  if (!placed) return placed;
  return SetWrite::Written;
}

}  // namespace qm
