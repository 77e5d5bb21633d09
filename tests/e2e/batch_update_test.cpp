// quillmere-cli update --targets end to end: many targets side by side against as many
// simulators, updaters started without windows, and Ctrl+C.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/converter_sim.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kBinDir = QM_BIN_DIR;

class BatchUpdateTest : public ::testing::Test {
 protected:
  BatchUpdateTest() {
    fs::create_directories(workspace.Root() / "MASTER");
    fs::create_directories(project / "bin");
    fs::create_directories(temporary);
    test::Write_Bytes(workspace.Root() / "MASTER" / "Sim40516.sim", test::Random_Bytes(64 * 1024 + 5, 1));
    test::Write_Bytes(workspace.Root() / "MASTER" / "Sim40516_ESP32.sim", test::Random_Bytes(32 * 1024 + 3, 2));
    test::Write_Bytes(workspace.Root() / "MASTER" / "web_files_dali.bin", test::Random_Bytes(16 * 1024 + 1, 3));
    test::Write_Sample_Project(project);
    // The private workspaces go under the system's temporary folder: here the test's own.
    ::setenv("TMPDIR", temporary.c_str(), 1);
  }
  ~BatchUpdateTest() override { ::unsetenv("TMPDIR"); }

  // Loopback addresses of this process's own, so that other runs of the tests keep theirs.
  std::string Address(int host) const {
    return "127." + std::to_string(100 + ::getpid() % 100) + "." + std::to_string(::getpid() / 100 % 250) + "." +
           std::to_string(host);
  }

  fs::path Targets(int count, int option) const {
    const fs::path file = workspace.Root() / "targets.csv";
    std::ofstream targets(file);
    for (int i = 1; i <= count; ++i) targets << "PROJECTS/Hall," << Address(i) << "," << option << ",1\n";
    return file;
  }

  test::Child Batch(const fs::path& targets, int jobs, bool json) const {
    std::vector<std::string> args = {(kBinDir / "quillmere-cli").string(), "update", "--targets", targets.string(),
                                     "--workspace", workspace.Root().string(), "--jobs", std::to_string(jobs)};
    if (json) args.push_back("--json");
    return test::Spawn(args, true);
  }

  // A stand-in for the updater that notes how it was started and then does `then`.
  void Recording_Updater(const std::string& then) const {
    const fs::path script = workspace.Root() / "Ethernet_Update.exe";
    std::ofstream(script) << "#!/bin/sh\necho \"$$ args=$# headless=$QUILLMERE_UPDATER_HEADLESS\" >> '"
                          << started.string() << "'\n" << then << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  std::vector<std::string> Started_Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(test::Read_File(started));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  bool Temporary_Is_Empty() const { return fs::is_empty(temporary); }

  test::TempWorkspace workspace;
  const fs::path project = workspace.Root() / "PROJECTS" / "Hall";
  const fs::path temporary = workspace.Root() / "tmp";
  const fs::path started = workspace.Root() / "started.txt";
};

// Each private copy of the updater is closed before any updater starts, so no start meets
// ETXTBSY: 64 targets with 16 jobs, each against its own simulator, all succeed.
TEST_F(BatchUpdateTest, SixtyFourTargetsWithSixteenJobsAllSucceed) {
  fs::copy_file(kBinDir / "Ethernet_Update.exe", workspace.Root() / "Ethernet_Update.exe");
  // All write the same bytes at the same addresses: the simulators share one pair of flash files.
  const fs::path flash = workspace.Root() / "flash";
  fs::create_directories(flash);
  std::vector<std::unique_ptr<test::Simulator>> simulators;
  for (int i = 1; i <= 64; ++i) {
    simulators.push_back(test::Start_Simulator(flash, Address(i), 0));
    ASSERT_TRUE(simulators.back()) << "no simulator could listen on " << Address(i);
  }
  const auto [said, exit_code] = test::Output_And_Exit(Batch(Targets(64, 0), 16, true));
  const nlohmann::json summary = nlohmann::json::parse(said, nullptr, false);
  ASSERT_FALSE(summary.is_discarded()) << said;
  ASSERT_EQ(summary["targets"].size(), 64U) << said;
  if (summary["targets"][0]["exit_code"] == 6) GTEST_SKIP() << "this system permits no ICMP socket for this user";
  EXPECT_EQ(exit_code, 0) << said;
  EXPECT_EQ(summary["updated"], 64) << said;
  EXPECT_TRUE(Temporary_Is_Empty()) << "no private workspace is left";
}

TEST_F(BatchUpdateTest, UpdatersRunWithoutWindowsToldByTheEnvironmentNeverByAnArgument) {
  Recording_Updater("exit 0");
  ::setenv("DISPLAY", ":0", 1);  // a desktop terminal
  const auto [said, exit_code] = test::Output_And_Exit(Batch(Targets(2, 2), 2, true));
  const auto [one_said, one_exit_code] = test::Output_And_Exit(test::Spawn(
      {(kBinDir / "quillmere-cli").string(), "update", project.string(), "--ip", Address(3), "--option", "2",
       "--workspace", workspace.Root().string()},
      true));
  ::unsetenv("DISPLAY");
  if (said.find("\"exit_code\":6") != std::string::npos) GTEST_SKIP() << "this system permits no ICMP socket";
  EXPECT_EQ(exit_code, 0) << said;
  EXPECT_EQ(one_exit_code, 0) << one_said;
  const std::vector<std::string> lines = Started_Lines();
  ASSERT_EQ(lines.size(), 3U);
  for (const std::string& line : lines) EXPECT_NE(line.find(" args=0 headless=1"), std::string::npos) << line;
}

TEST_F(BatchUpdateTest, CtrlCStopsTheUpdatersPrintsTheSummaryAndRemovesThePrivateCopies) {
  Recording_Updater("exec sleep 60");
  const test::Child batch = Batch(Targets(3, 2), 2, false);
  const auto asked = std::chrono::steady_clock::now();
  while (Started_Lines().size() < 2 && std::chrono::steady_clock::now() - asked < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::vector<std::string> lines = Started_Lines();
  ::kill(batch.pid, SIGINT);  // the command line alone: its updaters are not told by the terminal
  const auto stopped = std::chrono::steady_clock::now();
  const auto [said, exit_code] = test::Output_And_Exit(batch);
  if (said.find("exit 6") != std::string::npos || lines.size() < 2) GTEST_SKIP() << "no ICMP socket here: " << said;
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
  EXPECT_EQ(exit_code, 13);
  EXPECT_NE(said.find("line  address"), std::string::npos) << "the summary so far: " << said;
  EXPECT_NE(said.find(Address(1) + ": stopped by Ctrl+C"), std::string::npos) << said;
  EXPECT_NE(said.find(Address(3) + ": not started, stopped by Ctrl+C"), std::string::npos) << said;
  for (const std::string& line : lines) {
    const pid_t pid = std::stoi(line);
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "updater " << pid << " still runs";
  }
  EXPECT_TRUE(Temporary_Is_Empty()) << "no private copy is left of targets that did not fail";
}

}  // namespace
}  // namespace qm
