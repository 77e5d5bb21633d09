// Whole-file replacement on Windows: the bytes go to a temporary beside the target named by
// its writer's process id, written through to the disk (FlushFileBuffers), which then takes
// the target's place (ReplaceFileW, which keeps the old file's attributes, or MoveFileExW with
// write-through for a new one). The set of bank files, which exchanges folders, is not part of
// the Windows build yet.
#include "core/platform/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <string>

#include "core/base/number_text.h"
#include "core/platform/safe_file.h"
#include "core/platform/windows_text.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kUniqueLength = 6;

std::string Hidden_Prefix(const fs::path& path) { return "." + path.filename().string() + std::string(kTempMarker); }

fs::path Folder_Of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

Status System_Failure(const fs::path& path, DWORD error) {
  return Status::Failed("Cannot write file " + path.string() + ": " + windows::Error_Text(error));
}

// "<prefix><pid>-" and six letters made of the time and a counter; CREATE_NEW refuses a taken one.
fs::path Temporary_Name(const fs::path& path) {
  static std::atomic<unsigned long long> counter{0};
  unsigned long long seed = ::GetTickCount64() * 1000003ULL + counter++;
  std::string unique;
  for (std::size_t i = 0; i < kUniqueLength; ++i, seed /= 36) unique += "abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
  return Folder_Of(path) / (Hidden_Prefix(path) + text::Whole_Text(::GetCurrentProcessId()) + "-" + unique);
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

}  // namespace

Status Write_File_Atomically(const fs::path& path, std::string_view bytes) {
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

}  // namespace qm
