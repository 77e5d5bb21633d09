/*
 * Checks that Lock_Project lets one writer at a time into a project folder, whether the others are
 * programs, forked children or threads, and that a refused writer learns who holds the lock.
 * LockHolder is the writer in another process: its constructor waits for that process's answer, so
 * locked() can be asked right after it. A lock is freed by Release, by the end of its ProjectLock
 * or by the end of its process, and the tests go through all three.
 */
#include "core/platform/project_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/posix_only.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr std::chrono::milliseconds kShortWait{100};

// A program that takes the project's lock, says so through a pipe, and holds it until killed.
#ifdef _WIN32
class LockHolder {
 public:
  // Returns once the started program has sent its one byte or closed its end of the pipe. If the
  // pipe or the start fails, locked_ stays false.
  explicit LockHolder(const fs::path& project) {
    // The child needs an inheritable write end for its standard output. Both ends are made
    // inheritable by this, so the read end is taken out again below.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE ready_read = nullptr;
    HANDLE ready_write = nullptr;
    if (!::CreatePipe(&ready_read, &ready_write, &inherited, 0)) return;
    ::SetHandleInformation(ready_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = ready_write;
    // The paths are quoted because they may contain blanks. CreateProcessW may change the command
    // line in place, so it gets a buffer that can be written to.
    std::wstring line = L"\"" + fs::path(QM_PROJECT_LOCK_HOLDER).wstring() + L"\" \"" + project.wstring() + L"\"";
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
      ::CloseHandle(started.hThread);
      process_ = started.hProcess;
      pid_ = started.dwProcessId;
    }
    ::CloseHandle(ready_write);
    // This program's write end is closed by now, so the child holds the last one: if it ends
    // without an answer, the read fails instead of waiting for ever.
    char answer = 'n';
    DWORD heard = 0;
    if (process_ != nullptr) ::ReadFile(ready_read, &answer, 1, &heard, nullptr);
    ::CloseHandle(ready_read);
    locked_ = heard == 1 && answer == 'y';
  }
  ~LockHolder() { End(); }
  // TerminateProcess does not wait for the end, so the wait has to follow before the lock can be
  // taken as free. A second call, such as the destructor's after a test's own, finds no process
  // and does nothing.
  void End() {
    if (process_ == nullptr) return;
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
    process_ = nullptr;
  }
  unsigned long pid() const { return pid_; }
  bool locked() const { return locked_; }

 private:
  HANDLE process_ = nullptr;
  unsigned long pid_ = 0;
  bool locked_ = false;
};
#else
class LockHolder {
 public:
  explicit LockHolder(const fs::path& project) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child stays in this block for good. Neither SIGKILL nor _exit runs the destructor of
      // lock, so it is the system that frees it, as after a crash.
      const Result<ProjectLock> lock = Lock_Project(project, "quillmere-cli import");
      [[maybe_unused]] const ssize_t said = ::write(ready[1], lock ? "y" : "n", 1);
      ::pause();
      ::_exit(0);
    }
    char answer = 'n';
    [[maybe_unused]] const ssize_t heard = ::read(ready[0], &answer, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    locked_ = answer == 'y';
  }
  ~LockHolder() { End(); }
  void End() {
    // Without a child pid_ is -1, and kill would take that as every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Once reaped, the number may go to another process, so it must not be signalled again.
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};
#endif

TEST(ProjectLock, ASecondWriterWaitsThenFailsNamingTheFirst) {
  test::TempWorkspace workspace;
  LockHolder holder(workspace.Root());
  ASSERT_TRUE(holder.locked());
  const auto start = std::chrono::steady_clock::now();
  const Result<ProjectLock> refused = Lock_Project(workspace.Root(), "quillmere-cli compile", kShortWait);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kShortWait) << "it waits first";
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.message(), HasSubstr(workspace.Root().string()));
  // The pid is the one the test knows from its own side. It has to be read before End, which sets
  // it to -1 on POSIX.
  EXPECT_THAT(refused.message(),
              HasSubstr("is being written by quillmere-cli import (process " + std::to_string(holder.pid()) + ")"));

  // A holder that is killed leaves the lock free at once.
  holder.End();
  const Result<ProjectLock> taken = Lock_Project(workspace.Root(), "quillmere-cli compile", kShortWait);
  ASSERT_TRUE(taken.ok()) << taken.message();
  EXPECT_TRUE(taken->Held());
}

TEST(ProjectLock, ReleasingLetsTheNextWriterIn) {
  test::TempWorkspace workspace;
  Result<ProjectLock> first = Lock_Project(workspace.Root(), "quillmere (DALI Access)");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(fs::exists(workspace.Root() / kProjectLockFileName));
  // first itself lives on to the end of the test, so it is this call and not the destructor that
  // removes the file and frees the lock.
  first->Release();
  EXPECT_FALSE(fs::exists(workspace.Root() / kProjectLockFileName)) << "no lock file stays in the project";
  EXPECT_TRUE(Lock_Project(workspace.Root(), "quillmere (Set Communication)", kShortWait).ok());
}

// Writers that come and go in quick succession, each removing the file as it finishes, never
// hold the lock at the same time.
TEST(ProjectLock, OneHolderAtATimeWhileTheFileComesAndGoes) {
  QM_POSIX_ONLY("fork");
#ifndef _WIN32
  test::TempWorkspace workspace;
  const fs::path counter = workspace.Root() / "holders";
  std::vector<pid_t> children;
  for (int child = 0; child < 4; ++child) {
    const pid_t pid = ::fork();
    // Each way out of the child is an _exit, which leaves the rest of the test and the clean-up of
    // the workspace to the parent. The code is 0 for no overlap, 1 for an overlap and 2 for a lock
    // that was not granted.
    if (pid == 0) {
      bool alone = true;
      for (int round = 0; round < 50; ++round) {
        const Result<ProjectLock> lock = Lock_Project(workspace.Root(), "quillmere-cli compile");
        if (!lock) ::_exit(2);
        // Creating the marker fails when another holder's marker is there.
        const int fd = ::open(counter.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        // Once false it stays false, so one overlap in 50 rounds is enough. The marker is removed
        // before the round ends and the lock with it; otherwise the next holder would find it and
        // report an overlap.
        alone = alone && fd >= 0;
        if (fd >= 0) ::close(fd);
        ::unlink(counter.c_str());
      }
      ::_exit(alone ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A lock that was refused or a child ended by a signal fails here as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "two holders at once";
  }
#endif
}

// A second writer in the same program waits like one in another (each takes the lock through a
// file of its own), and one holder at a time holds it while the file comes and goes.
TEST(ProjectLock, WritersOnThreadsOfOneProgramHoldItOneAtATime) {
  test::TempWorkspace workspace;
  {
    // This lock ends with the block, so the threads below start with a free one.
    const Result<ProjectLock> first = Lock_Project(workspace.Root(), "quillmere-cli import");
    ASSERT_TRUE(first.ok()) << first.message();
    const Result<ProjectLock> second = Lock_Project(workspace.Root(), "quillmere-cli compile", kShortWait);
    ASSERT_FALSE(second.ok());
    EXPECT_THAT(second.message(), HasSubstr("is being written by quillmere-cli import (process "));
  }
  std::atomic<int> holders{0}, overlaps{0}, failures{0};
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 4; ++writer) {
    writers.emplace_back([&] {
      for (int round = 0; round < 25; ++round) {
        const Result<ProjectLock> lock = Lock_Project(workspace.Root(), "quillmere-cli compile");
        if (!lock) {
          ++failures;
          continue;
        }
        // The count goes up only under the lock, so a second thread inside at the same time would
        // bring it to 2. The yield gives the others a chance to run in between and makes an
        // overlap more likely to show.
        if (++holders > 1) ++overlaps;
        std::this_thread::yield();
        --holders;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(overlaps, 0) << "two holders at once";
}

// The lock file names its holder alone, whatever a writer that crashed left in it.
TEST(ProjectLock, TheFileNamesTheHolderAloneWhateverWasLeftInIt) {
  // No file, a text shorter than the new one, and a longer one with a second line: if that were
  // overwritten without being cut, its tail would remain after the new text.
  const char* const kLeftBefore[] = {nullptr, "7 x\n", "4000000 quillmere (DALI Access) that ended in a power loss\nmore\n"};
  for (const char* left : kLeftBefore) {
    SCOPED_TRACE(left ? left : "no file");
    test::TempWorkspace workspace;
    const fs::path file = workspace.Root() / kProjectLockFileName;
    if (left) std::ofstream(file, std::ios::binary) << left;
    const Result<ProjectLock> lock = Lock_Project(workspace.Root(), "quillmere-cli compile", kShortWait);
    ASSERT_TRUE(lock.ok()) << lock.message();
    // Read while the lock is still held, as a release removes the file.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first line break is also the last character, so there is one line. An empty text would
    // pass here, with npos on both sides, but not the next check.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_TRUE(text.ends_with(" quillmere-cli compile\n")) << text;
    EXPECT_GT(text.find(' '), 0u) << text;
    // With "123 quillmere-cli compile" both are 3: digits alone stand before the first blank, and
    // the check above rules out that there are none.
    EXPECT_EQ(text.find_first_not_of("0123456789"), text.find(' ')) << "the process id first: " << text;
  }
}

TEST(ProjectLock, AFolderThatCannotHoldTheLockIsNamed) {
  test::TempWorkspace workspace;
  const Result<ProjectLock> missing = Lock_Project(workspace.Root() / "gone", "quillmere-cli compile", kShortWait);
  EXPECT_THAT(missing.message(), HasSubstr("Cannot lock the project folder " + (workspace.Root() / "gone").string()));
  // A folder under the lock file's own name is in the way, although the project folder itself is
  // there.
  fs::create_directory(workspace.Root() / kProjectLockFileName);
  EXPECT_FALSE(Lock_Project(workspace.Root(), "quillmere-cli compile", kShortWait).ok());
}

}  // namespace
}  // namespace qm
