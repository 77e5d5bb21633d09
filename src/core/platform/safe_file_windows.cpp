// The reading of files that may be hostile, on Windows: paths go to the system as UTF-16, only
// a file on disk is read (a console, a pipe or a device is refused), and a reparse point (a
// symbolic link or a junction) counts as a link.
#include "core/platform/safe_file.h"

#include <windows.h>

#include <algorithm>

#include "core/base/number_text.h"
#include "core/platform/link_containment.h"
#include "core/platform/windows_text.h"

namespace qm {
namespace {

Status Failure(const std::filesystem::path& path, const std::string& cause) {
  return Status::Failed("Cannot read file " + path.string() + ": " + cause);
}

// A handle that closes itself.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool Is_Reparse_Point(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string Cause_Of(const std::filesystem::path& path, DWORD error) {
  if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && Is_Reparse_Point(path)) {
    return "a symbolic link that leads nowhere";
  }
  return windows::Error_Text(error);
}

// Why what stands at `path`, with these attributes, is no regular file; empty for a regular file.
std::string Kind_Of(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder, not a file";
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "it is a device, not a regular file";
  return "";
}

// Opened for reading with every share mode, so that a file open elsewhere is read too.
HANDLE Open_For_Reading(const std::filesystem::path& path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Result<bool> Probe_Regular_File(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    return Failure(path, Cause_Of(path, error));
  }
  if (const std::string kind = Kind_Of(attributes); !kind.empty()) return Failure(path, kind);
  // A link is followed: what it leads to must be there and be a file.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const Handle file(Open_For_Reading(path));
    if (file.get() == INVALID_HANDLE_VALUE) return Failure(path, Cause_Of(path, ::GetLastError()));
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Failure(path, "it is not a regular file");
  }
  return true;
}

Result<std::string> Read_Regular_File(const std::filesystem::path& path, std::size_t max_size) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (const std::string kind = Kind_Of(attributes); !kind.empty()) return Failure(path, kind);
  }
  const Handle file(Open_For_Reading(path));
  if (file.get() == INVALID_HANDLE_VALUE) return Failure(path, Cause_Of(path, ::GetLastError()));
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Failure(path, "it is not a regular file");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return Failure(path, windows::Error_Text(::GetLastError()));
  const std::string too_large = "it holds more than " + text::Whole_Text(max_size) + " bytes";
  if (static_cast<unsigned long long>(size.QuadPart) > max_size) return Failure(path, too_large);
  std::string bytes;
  // One byte past the expected size, so that a file that grew while read shows; never more
  // than one byte past the bound.
  bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
  std::size_t got = 0;
  while (got <= max_size) {
    if (got == bytes.size()) bytes.resize(std::min(max_size + 1, 2 * bytes.size()));
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
    if (!::ReadFile(file.get(), bytes.data() + got, wanted, &n, nullptr)) {
      return Failure(path, windows::Error_Text(::GetLastError()));
    }
    if (n == 0) break;
    got += n;
  }
  if (got > max_size) return Failure(path, too_large);
  bytes.resize(got);
  return bytes;
}

Status Check_Replaceable(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // Whatever else keeps the attributes from answering is left to the write, which names it.
  if (attributes == INVALID_FILE_ATTRIBUTES) return Status::Ok();
  const std::string kind = Kind_Of(attributes);
  if (kind.empty()) return Status::Ok();
  return Status::Failed("Cannot write file " + path.string() + ": " + kind + "; nothing written");
}

Status Check_Stays_Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (!Is_Reparse_Point(path)) return Status::Ok();
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return Failure(path, "a symbolic link that leads nowhere");
  return Check_Link_Target_Inside(path, target, folder);
}

std::string Read_Refusal(const std::filesystem::path& path) {
  const Handle file(Open_For_Reading(path));
  return file.get() != INVALID_HANDLE_VALUE ? std::string() : windows::Error_Text(::GetLastError());
}

}  // namespace qm
