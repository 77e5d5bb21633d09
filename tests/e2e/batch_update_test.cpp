// quillmere-cli update --targets end to end: many targets side by side against as many
// simulators, updaters started without windows, and Ctrl+C.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// Another kind of device on the flash port: a UDP echo service, which sends every datagram
// back as it came.
class EchoDevice {
 public:
  explicit EchoDevice(const std::string& address) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(2008);
    ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    const timeval wait{0, 50000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    thread_ = std::thread([this] {
      char datagram[2048];
      while (!stop_) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got = ::recvfrom(fd_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got > 0) ::sendto(fd_, datagram, static_cast<std::size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), size);
      }
    });
  }
  ~EchoDevice() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  EchoDevice(const EchoDevice&) = delete;
  EchoDevice& operator=(const EchoDevice&) = delete;
  bool Listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

fs::file_time_type Modified(const fs::path& path) {
  std::error_code ec;
  return fs::last_write_time(path, ec);
}

// Targets that fail in every way a site offers, beside ones that succeed: converters that
// lose their power while their flash is written, one that takes the requests and answers
// none, an address where nothing listens on the flash port, and another kind of device on
// that port. Each target's line tells its own truth, the run ends well within the updater's
// bound, and the exit code says that targets failed.
TEST_F(BatchUpdateTest, EachTargetOfAMixedSiteIsReportedAsItEnded) {
  fs::copy_file(kBinDir / "Ethernet_Update.exe", workspace.Root() / "Ethernet_Update.exe");
  // A firmware nearly as large as its room, so that its transfer is surely under way when the
  // flash first changes.
  test::Write_Bytes(workspace.Root() / "MASTER" / "Sim40516.sim", test::Random_Bytes(360 * 1024, 4));
  const fs::path shared_flash = workspace.Root() / "flash";
  fs::create_directories(shared_flash);
  enum Kind { kHealthy, kKilled, kSilent, kNothing, kEcho };
  const std::vector<Kind> kinds = {kHealthy, kKilled, kHealthy, kSilent, kNothing, kHealthy, kKilled, kEcho, kHealthy};
  std::vector<std::unique_ptr<test::Simulator>> simulators(kinds.size());
  std::unique_ptr<EchoDevice> echo;
  std::vector<std::pair<test::Simulator*, fs::file_time_type>> to_kill;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::string address = Address(static_cast<int>(i) + 1);
    if (kinds[i] == kEcho) {
      echo = std::make_unique<EchoDevice>(address);
      ASSERT_TRUE(echo->Listening()) << address;
    } else if (kinds[i] != kNothing) {
      const fs::path flash = kinds[i] == kKilled ? workspace.Root() / ("flash" + std::to_string(i)) : shared_flash;
      fs::create_directories(flash);
      simulators[i] = test::Start_Simulator(flash, address, kinds[i] == kSilent ? 100 : 0);
      ASSERT_TRUE(simulators[i]) << "no simulator could listen on " << address;
      if (kinds[i] == kKilled) to_kill.emplace_back(simulators[i].get(), Modified(simulators[i]->main_flash));
    }
  }
  const auto started = std::chrono::steady_clock::now();
  const test::Child batch = Batch(Targets(static_cast<int>(kinds.size()), 0), static_cast<int>(kinds.size()), true);
  while (!to_kill.empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
    for (auto it = to_kill.begin(); it != to_kill.end();) {
      if (Modified(it->first->main_flash) != it->second) {
        it->first->Kill();
        it = to_kill.erase(it);
      } else {
        ++it;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto [said, exit_code] = test::Output_And_Exit(batch);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(100)) << "well within the 150 s bound";
  EXPECT_TRUE(to_kill.empty()) << "a converter to lose its power was never written";
  const nlohmann::json summary = nlohmann::json::parse(said, nullptr, false);
  ASSERT_FALSE(summary.is_discarded()) << said;
  ASSERT_EQ(summary["targets"].size(), kinds.size()) << said;
  if (summary["targets"][0]["exit_code"] == 6) GTEST_SKIP() << "this system permits no ICMP socket for this user";
  const auto healthy = static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kHealthy));
  EXPECT_EQ(exit_code, 13) << said;
  EXPECT_EQ(summary["ok"], false) << said;
  EXPECT_EQ(summary["updated"], healthy) << said;
  EXPECT_EQ(summary["failed"], kinds.size() - healthy) << said;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const nlohmann::json& target = summary["targets"][i];
    EXPECT_EQ(target["address"], Address(static_cast<int>(i) + 1)) << said;
    EXPECT_EQ(target["ok"], kinds[i] == kHealthy) << target.dump();
    if (kinds[i] == kHealthy) {
      EXPECT_EQ(target["exit_code"], 0) << target.dump();
      EXPECT_FALSE(target.contains("log")) << target.dump();
    } else {
      EXPECT_NE(target["exit_code"], 0) << target.dump();
      ASSERT_TRUE(target.contains("log")) << target.dump();
      EXPECT_TRUE(fs::exists(target["log"].get<std::string>())) << "a failed target keeps its log: " << target.dump();
    }
  }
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
