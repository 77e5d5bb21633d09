/*
 * Tests how a command line is quoted, how a child program is started with its output and
 * environment, and how it is ended. The quoting test needs no process: it hands the built line to
 * the Windows parser and compares the parts. The launcher tests start cmd.exe from the system
 * folder, wait through Run_To_End and look at the exit code, the captured output or the processes
 * left behind. Scopes matter here, because a launcher's destruction is itself one of the things
 * tested.
 */
#include "core/platform/windows_process_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <sys/stat.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
// clang-format on

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/windows_text.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A full path into the system folder, so that the launch does not depend on the search path or the
// current folder.
fs::path System_Program(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return fs::path(folder) / name;
}

// Runs `launcher`'s program to its end (at most 20 s) and returns its exit code.
std::optional<int> Run_To_End(WindowsProcessLauncher& launcher) {
  SteadyClock clock;
  // 200 waits of 100'000 microseconds each make the 20 s bound; a program still running after that
  // shows in the exit code the caller compares.
  for (int i = 0; i < 200 && launcher.Is_Running(); ++i) launcher.Wait_For_End(clock, 100'000);
  return launcher.Exit_Code();
}

// The process ids of the programs named `name` that run now.
std::vector<DWORD> Processes_Named(const wchar_t* name) {
  std::vector<DWORD> found;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is filled in first.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (::_wcsicmp(entry.szExeFile, name) == 0) found.push_back(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return found;
}

// Every argument reads back as it was given, by the rules every C runtime program reads by.
TEST(WindowsCommandLine, EveryArgumentReadsBackUnchanged) {
  const std::vector<std::string> arguments = {
      "plain", "", "two words", "tab\there", "quote\"inside", "back\\slash", "trailing\\", "trailing\\\\",
      "slash\\\"quote", "\"", "\\\\server\\share\\a b", "Z\xC3\xBCrich", "--name=a \"b\" c"};
  // The program's own path holds spaces too, so it needs quoting as the arguments do.
  const std::wstring line = Windows_Command_Line("C:\\Program Files\\x y\\Ethernet_Update.exe", arguments);
  int count = 0;
  wchar_t** read = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(read, nullptr);
  // One more than the arguments, since the first part read back is the program; a wrong count
  // stops the test before read[i + 1] could run past the end.
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1) << windows::Utf8_Text(line);
  EXPECT_EQ(windows::Utf8_Text(read[0]), "C:\\Program Files\\x y\\Ethernet_Update.exe");
  for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(windows::Utf8_Text(read[i + 1]), arguments[i]) << i;
  ::LocalFree(read);
}

TEST(WindowsProcessLauncher, ExitCodeOutputAndEnvironmentOfTheProgram) {
  test::TempWorkspace workspace;
  const fs::path log = workspace.Root() / "output.txt";
  const int fd = ::_wopen(log.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  ASSERT_GE(fd, 0);
  {
    WindowsProcessLauncher launcher(fd, {"QM_LAUNCHER_VALUE=given"});
    // The & follows the variable directly, because cmd would echo a blank placed before it.
    ASSERT_TRUE(launcher.Start(System_Program(L"cmd.exe"), {"/c", "echo %QM_LAUNCHER_VALUE%& exit 3"}));
    EXPECT_EQ(Run_To_End(launcher), 3);
    EXPECT_FALSE(launcher.Is_Running());
  }
  ::_close(fd);
  // Five characters are the length of "given"; the line end that echo adds is left out of the
  // comparison.
  EXPECT_EQ(test::Read_File(log).substr(0, 5), "given");
}

TEST(WindowsProcessLauncher, AProgramThatCannotStartIsNamedWithTheReason) {
  WindowsProcessLauncher launcher;
  const Status started = launcher.Start("C:\\nowhere\\Ethernet_Update.exe", {});
  ASSERT_FALSE(started);
  EXPECT_NE(started.message().find("cannot start C:\\nowhere\\Ethernet_Update.exe: "), std::string::npos)
      << started.message();
  EXPECT_FALSE(launcher.Is_Running());
  EXPECT_EQ(launcher.Exit_Code(), std::nullopt);
}

// The updater and whatever it started end with the launcher (the bound passed) or on Stop.
TEST(WindowsProcessLauncher, StopAndTheLaunchersEndEndWhatTheProgramStarted) {
  for (const bool by_stop : {true, false}) {
    // Declared outside the launcher's scope, so the handles can still be waited on once the
    // launcher is gone.
    std::vector<HANDLE> pings;
    {
      WindowsProcessLauncher launcher;
      // cmd starts ping, which would echo loopback for half a minute.
      ASSERT_TRUE(launcher.Start(System_Program(L"cmd.exe"), {"/c", "ping -n 30 127.0.0.1 >NUL"}));
      // Ping appears some time after cmd starts, so it is looked for up to 100 times at 50 ms,
      // about 5 s.
      for (int i = 0; i < 100 && pings.empty(); ++i) {
        ::Sleep(50);
        for (DWORD id : Processes_Named(L"ping.exe")) pings.push_back(::OpenProcess(SYNCHRONIZE, FALSE, id));
      }
      ASSERT_FALSE(pings.empty()) << "cmd started no ping";
      if (by_stop) {
        launcher.Stop();
        EXPECT_EQ(Run_To_End(launcher), std::nullopt) << "a stopped program has no exit code of its own";
      }
    }
    for (HANDLE ping : pings) {
      // Ping alone would take about 30 s, so an end within 5 s shows that it was ended from
      // outside.
      EXPECT_EQ(::WaitForSingleObject(ping, 5000), WAIT_OBJECT_0) << (by_stop ? "after Stop" : "after the launcher");
      ::CloseHandle(ping);
    }
  }
}

}  // namespace
}  // namespace qm
