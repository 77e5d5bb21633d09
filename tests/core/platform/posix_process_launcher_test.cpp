/*
 * Runs small shell scripts and a copy of /bin/true through PosixProcessLauncher and Start_Program
 * and checks what comes back: an exit code, a program still running at the bound, or a failed
 * start with its reason. Run hands the fixture's launcher and clock to Start_Program, which does
 * the waiting; where a test calls Start directly, it asks Is_Running until the program has ended
 * and then reads Exit_Code. Some tests change the state of the whole process, such as its signal
 * handling, working directory or environment, and put it back after the run.
 */
#include "core/platform/posix_process_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/update/updater_launch.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Hands back the path, so a call can stand where a program is expected. The stream is a temporary
// that closes at the end of its statement, since a file still open for writing could not be
// executed. The permissions come last: a script meant to be read-only could not be written after
// them.
fs::path Write_Script(const fs::path& path, const std::string& body, fs::perms perms = fs::perms::owner_all) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, perms);
  return path;
}

// Signal 0 delivers nothing and just checks the pid. A failure other than ESRCH, such as EPERM,
// still means that a process is there, and a zombie counts as existing until it is reaped.
bool Process_Exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Waits (bounded) for a file the script writes; a loaded machine may start it late.
bool Wait_For_File(const fs::path& path) {
  for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

class StartProgramTest : public ::testing::Test {
 protected:
  // Starts the program without arguments. The runs of one test share the launcher, which is what
  // lets a later start reap a program left over from an earlier one.
  ProgramRun Run(const fs::path& program, std::int64_t max_wait_ms = kUpdaterWaitMs) {
    return Start_Program(launcher, clock, progress, {program, {}}, max_wait_ms);
  }
  // Declared first and so destroyed last: the workspace outlives the launcher that runs programs
  // from it.
  test::TempWorkspace workspace;
  PosixProcessLauncher launcher;
  SteadyClock clock;
  NoUpdateProgress progress;
};

TEST_F(StartProgramTest, WaitsForTheEndAndHandsBackTheExitCode) {
  const fs::path script = Write_Script(workspace.Root() / kUpdaterFileName, "sleep 0.3\nexit 3");
  const std::int64_t start_us = clock.Now_Us();
  const ProgramRun run = Run(script);
  // 50 ms of slack below the script's sleep of 300 ms; a return without waiting would still fall
  // far short.
  EXPECT_GE(clock.Now_Us() - start_us, 250000) << "returns only once the program has ended";
  EXPECT_EQ(run.kind, ProgramRun::Kind::Ended);
  EXPECT_EQ(run.exit_code, 3);
}

// Started by a parent that ignores SIGCHLD, the system would reap the updater itself and its
// end would read as success; its own exit code is what counts.
TEST_F(StartProgramTest, ExitCodeSurvivesAnIgnoredChildSignal) {
  const fs::path script = Write_Script(workspace.Root() / kUpdaterFileName, "exit 4");
  std::signal(SIGCHLD, SIG_IGN);
  const ProgramRun run = Run(script);
  // Read before the reset below, so the check sees what the start itself left behind: SIG_DFL in
  // place of the SIG_IGN set above.
  struct sigaction after {};
  ::sigaction(SIGCHLD, nullptr, &after);
  std::signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(run.kind, ProgramRun::Kind::Ended);
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// The wait for the updater wakes when it ends, not at the next look: a wait far longer
// than the program's run returns with the program ended.
TEST_F(StartProgramTest, WaitForEndWakesWhenTheProgramEnds) {
  ASSERT_TRUE(launcher.Start(Write_Script(workspace.Root() / kUpdaterFileName, "sleep 0.1\nexit 5"), {}));
  const std::int64_t start_us = clock.Now_Us();
  // A wait that returns early is simply repeated, and ten rounds bound the loop. The elapsed time
  // is in microseconds, so the limit is 60 seconds against a script of 0.1.
  for (int i = 0; i < 10 && launcher.Is_Running(); ++i) launcher.Wait_For_End(clock, 60000000);
  EXPECT_LT(clock.Now_Us() - start_us, 60000000) << "woke before the whole wait";
  EXPECT_FALSE(launcher.Is_Running());
  EXPECT_EQ(launcher.Exit_Code(), 5);
}

TEST_F(StartProgramTest, StopsWaitingAtTheBoundAndLeavesTheProgramRunningWithoutAZombie) {
  const fs::path pid_file = workspace.Root() / "pid";
  // The pid is written under another name and moved into place, so the file is complete as soon as
  // it can be seen. With exec, sleep takes over the shell's pid, and the kill below hits the
  // sleeping program itself.
  const fs::path script = Write_Script(workspace.Root() / kUpdaterFileName,
                                       "echo $$ > '" + pid_file.string() + ".tmp'\nmv '" + pid_file.string() +
                                           ".tmp' '" + pid_file.string() + "'\nexec sleep 30");
  const ProgramRun run = Run(script, 200);
  EXPECT_EQ(run.kind, ProgramRun::Kind::StillRunning);
  ASSERT_TRUE(Wait_For_File(pid_file));
  const pid_t pid = std::stoi(test::Read_File(pid_file));
  EXPECT_TRUE(Process_Exists(pid)) << "the program goes on by itself";

  ::kill(pid, SIGKILL);
  // The next start reaps the program that outlived the wait, so it leaves no zombie.
  EXPECT_EQ(Run(Write_Script(workspace.Root() / "quick", "exit 0")).kind, ProgramRun::Kind::Ended);
  // The killed program may still be a zombie after the quick run, and Process_Exists sees zombies.
  // Asking Is_Running gives the launcher up to 5 more seconds to reap it.
  for (int i = 0; i < 500 && Process_Exists(pid); ++i) {
    launcher.Is_Running();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(Process_Exists(pid));
}

TEST_F(StartProgramTest, ProgramThatCannotStartCountsAsEndedAtOnce) {
  const struct {
    const char* what;
    fs::path program;
    const char* reason;
  } cases[] = {
      {"missing", workspace.Root() / "missing" / kUpdaterFileName, "No such file or directory"},
      {"not executable", Write_Script(workspace.Root() / "plain", "exit 0", fs::perms::owner_read), "Permission denied"},
      {"unknown interpreter",
       [this] {
         // The script is there and executable, but execve reports ENOENT for the interpreter its
         // first line names, so the reason is the same as for a missing program.
         const fs::path path = workspace.Root() / "bad_interpreter";
         std::ofstream(path) << "#!/nonexistent/interpreter\n";
         fs::permissions(path, fs::perms::owner_all);
         return path;
       }(),
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t start_us = clock.Now_Us();
    const ProgramRun run = Run(c.program, 20000);
    // Both NotStarted and Ended are accepted, and the text is compared for NotStarted alone. What
    // must not happen is waiting out the bound of 20 seconds.
    EXPECT_NE(run.kind, ProgramRun::Kind::StillRunning);
    EXPECT_LT(clock.Now_Us() - start_us, 10000000) << "no wait for a program that never ran";
    if (run.kind == ProgramRun::Kind::NotStarted) {
      EXPECT_EQ(run.start_failure, "cannot start " + c.program.string() + ": " + c.reason);
    }
  }
}

TEST_F(StartProgramTest, PathIsNeverReadByAShell) {
  // Blanks, quotes and ";" in the workspace path: the program itself runs, and nothing else.
  const fs::path dir = workspace.Root() / "work space 'a' \"b\"; touch INJECTED; $(touch INJECTED2)";
  const fs::path marker = workspace.Root() / "ran";
  // The script appends, so a second run would show as a second line in the marker.
  const fs::path script = Write_Script(dir / kUpdaterFileName, "echo ran >> '" + marker.string() + "'");
  const fs::path cwd = fs::current_path();
  // A shell would create the INJECTED files in the working directory, so that has to be the folder
  // where the test looks for them.
  fs::current_path(workspace.Root());
  const ProgramRun run = Run(script);
  fs::current_path(cwd);
  EXPECT_EQ(run.kind, ProgramRun::Kind::Ended);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(test::Read_File(marker), "ran\n");
  EXPECT_FALSE(fs::exists(workspace.Root() / "INJECTED"));
  EXPECT_FALSE(fs::exists(workspace.Root() / "INJECTED2"));
}

// A copy of the program still open for writing (in another thread's child, for a moment) makes
// execve fail with ETXTBSY: the start is tried again until the copy is closed, and a copy that
// stays busy is named with the system's text.
TEST_F(StartProgramTest, ACopyBusyForAMomentStartsAndOneThatStaysBusyIsNamed) {
  const fs::path program = workspace.Root() / kUpdaterFileName;
  fs::copy_file("/bin/true", program);
  fs::permissions(program, fs::perms::owner_all);
  // O_CLOEXEC keeps the descriptor from living on in a started program, where it would hold the
  // file busy after the close here.
  int writer = ::open(program.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // Run blocks this thread, so another one closes the file 200 ms later. It refers to writer and
  // has to be joined before writer is used again.
  std::thread closer([&writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(writer);
  });
  const ProgramRun run = Run(program);
  closer.join();
  EXPECT_EQ(run.kind, ProgramRun::Kind::Ended) << run.start_failure;
  EXPECT_EQ(run.exit_code, 0);

  writer = ::open(program.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // Nothing closes the file during this run, so the repeated tries have to come to an end by
  // themselves.
  const ProgramRun busy = Run(program);
  ::close(writer);
  EXPECT_EQ(busy.kind, ProgramRun::Kind::NotStarted);
  EXPECT_EQ(busy.start_failure, "cannot start " + program.string() + ": Text file busy");
}

TEST_F(StartProgramTest, TheProgramGetsTheEnvironmentAskedForAndCanBeStopped) {
  const fs::path said = workspace.Root() / "said";
  ::setenv("QM_TEST_INHERITED", "kept", 1);
  ::setenv("QM_TEST_REPLACED", "old", 1);
  PosixProcessLauncher told(-1, {"QM_TEST_REPLACED=new", "QM_TEST_ADDED=1"});
  // Prints the number of arguments, the three variables and how many entries name the replaced
  // one. The last 1 shows that the new value took the place of the old instead of standing beside
  // it.
  const fs::path script = Write_Script(
      workspace.Root() / "env" / kUpdaterFileName,
      "echo \"$# $QM_TEST_INHERITED $QM_TEST_REPLACED $QM_TEST_ADDED $(env | grep -c QM_TEST_REPLACED)\" > '" +
          said.string() + "'");
  const ProgramRun run = Start_Program(told, clock, progress, {script, {}});
  ::unsetenv("QM_TEST_INHERITED");
  ::unsetenv("QM_TEST_REPLACED");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(test::Read_File(said), "0 kept new 1 1\n");

  ASSERT_TRUE(told.Start(Write_Script(workspace.Root() / "sleep" / kUpdaterFileName, "exec sleep 30"), {}));
  const auto asked = std::chrono::steady_clock::now();
  told.Stop();
  // The limit of 10 seconds lies well below the 30 of the sleep, so a program that ends by itself
  // cannot pass for a stopped one.
  while (told.Is_Running() && std::chrono::steady_clock::now() - asked < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(told.Is_Running());
  EXPECT_EQ(told.Exit_Code(), std::nullopt) << "ended by the signal";
}

}  // namespace
}  // namespace qm
