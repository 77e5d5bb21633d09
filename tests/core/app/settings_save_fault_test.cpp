#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/app/settings.h"
#include "core/app/startup.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

bool Has_Temporary(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".Quillmere.xml.tmp-")) return true;
  }
  return false;
}

struct CommandResult {
  int status;
  std::string output;
};

// Runs a shell command, with its stderr, and returns its wait status and output.
CommandResult Run_Command(const std::string& command) {
  CommandResult run{-1, ""};
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  run.status = ::pclose(pipe);
  return run;
}

std::string Probe_Command(const std::string& strace_options, const fs::path& folder) {
  // LeakSanitizer cannot run under ptrace; in other builds the variable does nothing.
  return "ASAN_OPTIONS=detect_leaks=0 strace -f " + strace_options + " '" + QM_SETTINGS_SAVE_PROBE + "' '" +
         folder.string() + "'";
}

// The position, among the probe's write calls, of its first write to the temporary
// settings file: a sanitizer runtime may write before the save does.
int First_Temporary_Write(const fs::path& scratch) {
  const fs::path log = scratch / "writes.log";
  if (Run_Command(Probe_Command("-y -e trace=write -o '" + log.string() + "'", scratch)).status != 0) return -1;
  std::ifstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("write(") == std::string::npos) continue;
    ++count;
    if (line.find(".Quillmere.xml.tmp-") != std::string::npos) return count;
  }
  return -1;
}

// The save runs in a program of its own under strace, which kills it or fails its
// system calls at the chosen point; the test then checks what is on disk.
class SettingsSaveFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Run_Command("strace -f -o /dev/null true").status != 0) GTEST_SKIP() << "strace is not usable here";
    ws_.Apply_To(old_);
    old_.ActiveProjectName = "Old";
    ASSERT_TRUE(Save_Setting(old_).ok());
    old_bytes_ = test::Read_File(Setting_File(old_));
  }
  CommandResult Save_Under_Strace(const std::string& injection) {
    return Run_Command(Probe_Command("-o /dev/null -e inject=" + injection, ws_.Root()));
  }
  void Expect_Old_File_After_Next_Start() {
    ProgramState next;
    Start_Up(next, ws_.Root());
    EXPECT_FALSE(Has_Temporary(ws_.Root()));
    EXPECT_EQ(test::Read_File(Setting_File(next)), old_bytes_);
    EXPECT_EQ(next.ActiveProjectName, "Old");
  }

  test::TempWorkspace ws_;
  ProgramState old_;
  std::string old_bytes_;
};

TEST_F(SettingsSaveFault, AKillBeforeTheRenameLeavesTheOldFileWhole) {
  const CommandResult run = Save_Under_Strace("rename,renameat,renameat2:signal=KILL");
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_EQ(test::Read_File(Setting_File(old_)), old_bytes_);
  EXPECT_TRUE(Has_Temporary(ws_.Root())) << "the kill should have come after the temporary file was written";
  Expect_Old_File_After_Next_Start();
}

TEST_F(SettingsSaveFault, AFullDiskIsReportedAndLeavesTheOldFileWhole) {
  test::TempWorkspace scratch;
  const int write_number = First_Temporary_Write(scratch.Root());
  ASSERT_GT(write_number, 0);
  const CommandResult run = Save_Under_Strace("write:error=ENOSPC:when=" + std::to_string(write_number));
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
  EXPECT_NE(run.output.find(std::strerror(ENOSPC)), std::string::npos) << run.output;
  EXPECT_EQ(test::Read_File(Setting_File(old_)), old_bytes_);
  EXPECT_FALSE(Has_Temporary(ws_.Root()));
  Expect_Old_File_After_Next_Start();
}

}  // namespace
}  // namespace qm
