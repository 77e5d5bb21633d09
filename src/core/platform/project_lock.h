#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

#include "core/platform/result.h"

namespace qm {

// The name of the lock file in a project folder, which every writer of the project's files locks.
inline constexpr const char* kProjectLockFileName = ".quillmere.lock";

// How long a writer waits for another one to finish before it gives up.
inline constexpr std::chrono::milliseconds kProjectLockWait{3000};

// An advisory lock on a project folder's lock file (flock; on Windows LockFileEx on a byte far past
// the file's text, which so stays readable), held by one writer of the project's files at a time
// until it is released or its holder ends; a crash releases it too. The file is
// there only while a writer holds it (or after a crash, until the next writer is done).
class ProjectLock {
 public:
  ProjectLock() = default;
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;
  ProjectLock(ProjectLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  ProjectLock& operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
      Release();
      fd_ = std::exchange(other.fd_, -1);
      path_ = std::move(other.path_);
    }
    return *this;
  }
  ~ProjectLock() { Release(); }

  bool Held() const { return fd_ != -1; }
  void Release();

 private:
  friend Result<ProjectLock> Lock_Project(const std::filesystem::path&, std::string_view, std::chrono::milliseconds);
  std::intptr_t fd_ = -1;  // the locked file's descriptor (on Windows its HANDLE), -1 when none
  std::filesystem::path path_;
};

// Takes the lock of `project_dir` for `writer` (the program and what it writes, e.g.
// "quillmere-cli import"), which the lock file then names with its process id. While another
// writer holds it, waits up to `wait`, then fails naming that writer; nothing may be written then.
Result<ProjectLock> Lock_Project(const std::filesystem::path& project_dir, std::string_view writer,
                                 std::chrono::milliseconds wait = kProjectLockWait);

}  // namespace qm
