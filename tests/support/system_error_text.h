#pragma once

// The system's own text of an error as the platform layer puts it into its messages: the
// C library's for an errno on POSIX systems, the system's for a Windows error code there.

#include <cstring>
#include <string>

#ifdef _WIN32
#include "core/platform/windows_text.h"
#endif

namespace qm::test {

// The Windows error codes (winerror.h) of the cases the tests meet, named on every system.
inline constexpr unsigned long kWindowsFileNotFound = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr unsigned long kWindowsPathNotFound = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr unsigned long kWindowsNotAFolder = 267;    // ERROR_DIRECTORY

inline std::string System_Error_Text([[maybe_unused]] int posix_error, [[maybe_unused]] unsigned long windows_error) {
#ifdef _WIN32
  return windows::Error_Text(windows_error);
#else
  return std::strerror(posix_error);
#endif
}

}  // namespace qm::test
