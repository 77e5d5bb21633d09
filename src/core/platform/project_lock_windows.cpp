// The project lock on Windows: LockFileEx on one byte far past the lock file's text (a range
// lock there keeps the holder's line readable to the writers that wait), released by the
// system when its holder ends.
#include "core/platform/project_lock.h"

#include <windows.h>

#include <string>
#include <thread>

#include "core/base/number_text.h"
#include "core/platform/project_lock_holder.h"
#include "core/platform/windows_text.h"

namespace qm {
namespace {

constexpr std::chrono::milliseconds kRetryPause{5};
constexpr DWORD kLockedByteHigh = 0x40000000;  // the locked byte's offset: 2^62, past any text

HANDLE Handle_Of(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }

// Opened with every share mode (the file may be removed while open, by the holder that
// finishes), never through a reparse point.
HANDLE Open_Lock_File(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The lock file, created when missing; a file of another user or on a folder that can only be
// read is opened to read, which locks as well. A file that its finishing holder has just
// removed cannot be opened until the last writer has let go of it: ERROR_ACCESS_DENIED, tried again.
HANDLE Open_Or_Create(const std::filesystem::path& path, DWORD& error) {
  HANDLE file = Open_Lock_File(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
    file = Open_Lock_File(path, GENERIC_READ, OPEN_EXISTING);
  }
  error = file == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  return file;
}

Status Lock_Failure(const std::filesystem::path& project_dir, DWORD error) {
  return Status::Failed("Cannot lock the project folder " + project_dir.string() + " for writing: " +
                        windows::Error_Text(error));
}

bool Try_Lock(HANDLE file) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockedByteHigh;
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool Same_File(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// Whether the locked `file` is still the file at `path`.
bool Still_At(HANDLE file, const std::filesystem::path& path) {
  const HANDLE named = Open_Lock_File(path, 0, OPEN_EXISTING);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = Same_File(file, named);
  ::CloseHandle(named);
  return same;
}

// "PID WRITER", as the holder of the lock left it in the file; printable characters only.
std::string Holder_At(const std::filesystem::path& path) {
  const HANDLE file = Open_Lock_File(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return "";
  char buffer[256];
  DWORD got = 0;
  if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) got = 0;
  ::CloseHandle(file);
  return lock_holder::Holder_From_Bytes(std::string_view(buffer, got));
}

void Name_Holder(HANDLE file, std::string_view writer) {
  const std::string line = text::Whole_Text(::GetCurrentProcessId()) + " " + std::string(writer) + "\n";
  // A handle that can only read leaves the file as it is; the lock holds all the same.
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

void ProjectLock::Release() {
  if (fd_ == -1) return;
  // Removed while still locked: a writer that opened it meanwhile finds it gone once it gets the
  // lock and opens the file afresh. A file that cannot be removed stays and serves the next writer.
  ::DeleteFileW(path_.c_str());
  ::CloseHandle(Handle_Of(fd_));
  fd_ = -1;
}

Result<ProjectLock> Lock_Project(const std::filesystem::path& project_dir, std::string_view writer,
                                 std::chrono::milliseconds wait) {
  const std::filesystem::path path = project_dir / kProjectLockFileName;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    DWORD error = 0;
    const HANDLE file = Open_Or_Create(path, error);
    if (file == INVALID_HANDLE_VALUE) {
      if (error == ERROR_ACCESS_DENIED && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kRetryPause);
        continue;
      }
      return Lock_Failure(project_dir, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      ::CloseHandle(file);
      return Status::Failed("Cannot lock the project folder " + project_dir.string() + " for writing: its " +
                            kProjectLockFileName + " is not a file");
    }
    while (!Try_Lock(file)) {
      const DWORD lock_error = ::GetLastError();
      if (lock_error != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
        ::CloseHandle(file);
        if (lock_error != ERROR_LOCK_VIOLATION) return Lock_Failure(project_dir, lock_error);
        return lock_holder::Busy_Failure(project_dir, Holder_At(path));
      }
      std::this_thread::sleep_for(kRetryPause);
    }
    if (Still_At(file, path)) {
      Name_Holder(file, writer);
      ProjectLock lock;
      lock.fd_ = reinterpret_cast<std::intptr_t>(file);
      lock.path_ = path;
      return lock;
    }
    // The holder before removed the file as it finished: the lock is on a file no longer there.
    ::CloseHandle(file);
  }
}

}  // namespace qm
