// The device update end to end: quillmere-cli update compiles a project, checks the address,
// writes the description and runs the stand-in updater, which writes everything into the
// converter simulator on loopback.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/update/update_history.h"
#include "support/converter_sim.h"
#include "support/file_bytes.h"
#include "core/update/updater_launch.h"
#include "support/network_namespace.h"
#include "support/temp_workspace.h"
#include "support/update_files.h"
#include "support/wine.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kBinDir = QM_BIN_DIR;

using test::Child;
using test::Random_Bytes;
using test::Read_Bytes;
using test::Simulator;
using test::Spawn;
using test::Start_Simulator;
using test::Wait_For;
using test::Write_Bytes;

class DeviceUpdateTest : public ::testing::Test {
 protected:
  DeviceUpdateTest() {
    const fs::path master = workspace.Root() / "MASTER";
    fs::create_directories(master);
    fs::create_directories(project / "bin");
    // Odd sizes, so that the last chunk of every file is a short one.
    Write_Bytes(master / "Sim40516.sim", firmware);
    Write_Bytes(master / "Sim40516_ESP32.sim", esp32_firmware);
    Write_Bytes(master / "web_files_dali.bin", web_pages);
    fs::copy_file(kBinDir / "Ethernet_Update.exe", workspace.Root() / "Ethernet_Update.exe");
    Write_Project();
  }

  void Write_Project() { test::Write_Sample_Project(project); }

  void Restore_Workspace();

  int Update(const std::string& address, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {(kBinDir / "quillmere-cli").string(),
                                     "update",
                                     project.string(),
                                     "--ip",
                                     address,
                                     "--workspace",
                                     workspace.Root().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Wait_For(Spawn(args, false));
  }

  void Expect_Everything_Written(const Simulator& simulator) const {
    Expect_Everything_Written(simulator.main_flash.parent_path());
  }
  void Expect_Everything_Written(const fs::path& flash_dir) const {
    ASSERT_EQ(fs::file_size(flash_dir / "main_flash.bin"), 8u * 1024 * 1024);
    ASSERT_EQ(fs::file_size(flash_dir / "esp32_flash.bin"), 8u * 1024 * 1024);
    EXPECT_EQ(Read_Bytes(flash_dir / "main_flash.bin")[0], 0xFF) << "nothing below the firmware";
    EXPECT_EQ(test::Misplaced_Files(test::Flash_Places(workspace.Root() / "MASTER", project), flash_dir), "");
    EXPECT_EQ(Read_Bytes(project / "bin" / "bank.bin").size(), 10496u);
  }

  test::TempWorkspace workspace;
  const fs::path project = workspace.Root() / "PROJECTS" / "Hall";
  const Bytes firmware = Random_Bytes(96 * 1024 + 123, 1);
  const Bytes esp32_firmware = Random_Bytes(80 * 1024 + 7, 2);
  const Bytes web_pages = Random_Bytes(40 * 1024 + 1, 3);
};

TEST_F(DeviceUpdateTest, WritesFirmwareWebPagesAndBankFilesIntoBothFlashes) {
  const auto simulator_ptr = Start_Simulator(workspace.Root(), "127.0.0.1", 0);
  ASSERT_TRUE(simulator_ptr) << "no simulator could listen on 127.0.0.1:2008";
  const Simulator& simulator = *simulator_ptr;
  ASSERT_EQ(Update("127.0.0.1", {"--option", "0", "--read-back", "1"}), 0);
  Expect_Everything_Written(simulator);

  // One history line, with the checksums of the files the flash now holds.
  const Result<UpdateHistory> read = Read_Update_History(project);
  ASSERT_TRUE(read.ok()) << read.message();
  const UpdateHistory& history = *read;
  ASSERT_EQ(history.records.size(), 1U);
  EXPECT_TRUE(history.warnings.empty());
  const UpdateRecord& record = history.records[0];
  EXPECT_EQ(record.address, "127.0.0.1");
  EXPECT_EQ(record.option, 0);
  EXPECT_TRUE(record.read_back);
  EXPECT_EQ(record.exit_code, 0);
  const Bytes main_flash = Read_Bytes(simulator.main_flash);
  const Bytes esp32_flash = Read_Bytes(simulator.esp32_flash);
  const std::span<const std::uint8_t> sent[] = {std::span(main_flash).subspan(0x66000, 10496),
                                                std::span(esp32_flash).subspan(0x09000, 2048),
                                                std::span(esp32_flash).subspan(0x310000, 8448)};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(record.files[i], image::Summarise_Bank_File(record.files[i].name, sent[i])) << record.files[i].name;
  }

  // The project compiles to what was sent until it is changed.
  const auto diff_last = [&] {
    return Wait_For(Spawn({(kBinDir / "quillmere-cli").string(), "diff", project.string(), "--last-update"}, false));
  };
  EXPECT_EQ(diff_last(), 0);
  std::ofstream(project / "ParGen.xml") << "<Par_Gen><DALI_CONSOLE_PORT>10009</DALI_CONSOLE_PORT></Par_Gen>";
  EXPECT_EQ(diff_last(), 1);
}

// A Windows Ethernet_Update.exe goes through the Wine named with --wine. This Wine hands its
// argument on to the Linux stand-in updater kept in the workspace under another name, as Wine
// would run the Windows one; without a Wine nothing is started.
TEST_F(DeviceUpdateTest, AWindowsUpdaterRunsThroughWineWithItsExitCodeAndHistory) {
  const std::string address = "127.0." + std::to_string(1 + ::getpid() % 250) + ".3";
  const auto simulator_ptr = Start_Simulator(workspace.Root(), address, 0);
  ASSERT_TRUE(simulator_ptr) << "no simulator could listen on " << address;
  fs::rename(workspace.Root() / "Ethernet_Update.exe", workspace.Root() / "linux_updater");
  test::Write_Windows_Program(workspace.Root() / "Ethernet_Update.exe");
  const fs::path wine = workspace.Root() / "fake wine";
  std::ofstream(wine) << "#!/bin/sh\n"
                         "case \"$1\" in */Ethernet_Update.exe) ;; *) exit 99 ;; esac\n"
                         "exec \"$(dirname \"$1\")/linux_updater\"\n";
  fs::permissions(wine, fs::perms::owner_all);

  EXPECT_EQ(Update(address, {"--wine", (workspace.Root() / "no wine").string()}), 8);
  EXPECT_EQ(Read_Bytes(simulator_ptr->main_flash)[0x8000], 0xFF) << "nothing written without Wine";

  ASSERT_EQ(Update(address, {"--wine", wine.string()}), 0);
  Expect_Everything_Written(*simulator_ptr);
  const Result<UpdateHistory> read = Read_Update_History(project);
  ASSERT_TRUE(read.ok()) << read.message();
  const UpdateHistory& history = *read;
  ASSERT_EQ(history.records.size(), 1U);
  EXPECT_EQ(history.records[0].exit_code, 0);
}

// The Windows stand-in updater (the cross build's Ethernet_Update.exe) under the real Wine,
// started by the Linux quillmere-cli against the Linux simulator on 127.0.0.1, all in a
// network namespace of the test's own. Wine gets a prefix of its own in the workspace.
TEST_F(DeviceUpdateTest, TheWindowsUpdaterUnderWineWritesEveryFileAtItsAddress) {
  const fs::path windows_updater = test::Windows_Bin_Dir() / "Ethernet_Update.exe";
  if (!fs::exists(windows_updater)) GTEST_SKIP() << "no Windows build in " << test::Windows_Bin_Dir();
  const auto wine = test::Test_Wine(workspace.Root());
  if (!wine) GTEST_SKIP() << "no Wine installed";
  fs::copy_file(windows_updater, workspace.Root() / "Ethernet_Update.exe", fs::copy_options::overwrite_existing);
  const auto faults = test::Run_In_Network_Namespace([&]() -> std::string {
    Simulator simulator(workspace.Root(), "127.0.0.1", 0);
    if (!simulator.Ready()) return "the simulator does not listen on 127.0.0.1";
    const int exit_code = Update("127.0.0.1", {"--wine", wine->string()});
    return exit_code == 0 ? "" : "quillmere-cli update ended with " + std::to_string(exit_code);
  });
  if (!faults) GTEST_SKIP() << "this system permits no private network namespace";
  ASSERT_EQ(*faults, "");
  Expect_Everything_Written(workspace.Root());
  const Result<UpdateHistory> read = Read_Update_History(project);
  ASSERT_TRUE(read.ok()) << read.message();
  const UpdateHistory& history = *read;
  ASSERT_EQ(history.records.size(), 1U);
  EXPECT_EQ(history.records[0].exit_code, 0);
}

// The Windows simulator (converter-sim.exe) under the real Wine takes an update from the Linux
// updater and one from the Windows updater, each into flash files of its own, in a network
// namespace of the test's own. The flash paths are Linux paths, which Wine maps to drive Z:.
TEST_F(DeviceUpdateTest, TheWindowsSimulatorUnderWineTakesEveryFileAtItsAddress) {
  const fs::path windows_simulator = test::Windows_Bin_Dir() / "converter-sim.exe";
  const fs::path windows_updater = test::Windows_Bin_Dir() / "Ethernet_Update.exe";
  if (!fs::exists(windows_simulator) || !fs::exists(windows_updater)) {
    GTEST_SKIP() << "no Windows build in " << test::Windows_Bin_Dir();
  }
  const auto wine = test::Test_Wine(workspace.Root());
  if (!wine) GTEST_SKIP() << "no Wine installed";
  const struct {
    const char* what;
    fs::path updater;
  } updaters[] = {{"Linux updater", kBinDir / "Ethernet_Update.exe"}, {"Windows updater", windows_updater}};
  const auto faults = test::Run_In_Network_Namespace([&]() -> std::string {
    std::string faults;
    for (const auto& u : updaters) {
      const fs::path flash = workspace.Root() / u.what;
      fs::create_directory(flash);
      fs::copy_file(u.updater, workspace.Root() / "Ethernet_Update.exe", fs::copy_options::overwrite_existing);
      Simulator simulator(flash, "127.0.0.1", 0, {wine->string(), windows_simulator.string()});
      if (!simulator.Ready()) return faults + u.what + ": the simulator does not listen on 127.0.0.1; ";
      const int exit_code = Update("127.0.0.1", {"--wine", wine->string()});
      if (exit_code != 0) faults += std::string(u.what) + ": quillmere-cli update ended with " + std::to_string(exit_code) + "; ";
    }
    return faults;
  });
  if (!faults) GTEST_SKIP() << "this system permits no private network namespace";
  ASSERT_EQ(*faults, "");
  for (const auto& u : updaters) {
    SCOPED_TRACE(u.what);
    Expect_Everything_Written(workspace.Root() / u.what);
  }
}

// The processes of Wine programs in the prefix `prefix` whose command line names `program`.
std::vector<pid_t> Wine_Programs(const fs::path& prefix, const std::string& program) {
  std::vector<pid_t> found;
  const std::string in_prefix = "WINEPREFIX=" + prefix.string();
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string environment = test::Read_File(entry.path() / "environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    if (("\n" + environment).find("\n" + in_prefix + "\n") == std::string::npos) continue;
    if (test::Read_File(entry.path() / "cmdline").find(program) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

// Whether the process `pid` still runs: it exists and has not ended (an ended one waits as a
// zombie until its parent, or whoever took it over, collects it).
bool Still_Running(pid_t pid) {
  const std::string stat = test::Read_File("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(") ");
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z' &&
         stat[name_end + 2] != 'X';
}

// Ctrl+C reaches the Windows quillmere-cli.exe alone (Wine turns SIGINT into the console's
// Ctrl+C) while its Windows updater runs, for one converter and for a batch: the update stops,
// and the updater and the program it started end with it through the job they run in, although
// Ctrl+C never reached them. The updater is a Windows program of the cross build's tests that
// runs until it is ended.
TEST_F(DeviceUpdateTest, CtrlCToTheWindowsCommandLineEndsTheWindowsUpdaterAndWhatItStarted) {
  const fs::path windows_cli = test::Windows_Bin_Dir() / "quillmere-cli.exe";
  const fs::path long_running = test::Windows_Bin_Dir().parent_path() / "tests" / "long_running_updater.exe";
  if (!fs::exists(windows_cli) || !fs::exists(long_running)) {
    GTEST_SKIP() << "no Windows build with its tests in " << test::Windows_Bin_Dir().parent_path();
  }
  const auto wine = test::Test_Wine(workspace.Root());
  if (!wine) GTEST_SKIP() << "no Wine installed";
  const fs::path prefix = workspace.Root() / "wine-prefix";
  fs::copy_file(long_running, workspace.Root() / "Ethernet_Update.exe", fs::copy_options::overwrite_existing);
  const fs::path targets = workspace.Root() / "targets.csv";
  std::ofstream(targets) << "project,address,option,read-back\nPROJECTS/Hall,127.0.0.1,0,1\nPROJECTS/Hall,127.0.0.2,0,1\n";
  // One converter's update ends by the system's handling of Ctrl+C, whose exit code Wine does not
  // hand on; a batch stops itself and says how far it came.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<int> exit_code;
    std::vector<std::string> said;
  } cases[] = {
      {"one converter", {"update", project.string(), "--ip", "127.0.0.1", "--no-check"}, std::nullopt, {}},
      {"a batch",
       {"update", "--targets", targets.string(), "--jobs", "1", "--no-check"},
       13,
       {"127.0.0.1: stopped by Ctrl+C", "127.0.0.2: not started, stopped by Ctrl+C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> command = {wine->string(), windows_cli.string()};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    command.insert(command.end(), {"--workspace", workspace.Root().string()});
    const Child started = Spawn(command, true, true);
    // The updater and the program it started.
    std::vector<pid_t> updaters;
    for (int i = 0; i < 600 && updaters.size() < 2 && ::waitpid(started.pid, nullptr, WNOHANG) == 0; ++i) {
      ::usleep(100'000);
      updaters = Wine_Programs(prefix, kUpdaterFileName);
    }
    const std::vector<pid_t> cli = Wine_Programs(prefix, "quillmere-cli.exe");
    if (updaters.size() < 2 || cli.size() != 1) {
      for (pid_t pid : updaters) ::kill(pid, SIGKILL);
      GTEST_SKIP() << "no updater was started (no ICMP echo under Wine here?): " << test::Output_And_Exit(started).first;
    }
    ::kill(cli[0], SIGINT);
    bool updaters_ended = false;
    for (int i = 0; i < 300 && !updaters_ended; ++i) {
      ::usleep(100'000);
      updaters_ended = std::none_of(updaters.begin(), updaters.end(), Still_Running);
    }
    for (pid_t pid : updaters) ::kill(pid, SIGKILL);
    const auto [said, exit_code] = test::Output_And_Exit(started);
    EXPECT_TRUE(updaters_ended) << "the updater or the program it started went on after Ctrl+C";
    EXPECT_EQ(said.find("Update done"), std::string::npos) << said;
    if (c.exit_code) {
      EXPECT_EQ(exit_code, *c.exit_code) << said;
    }
    for (const std::string& line : c.said) EXPECT_NE(said.find(line), std::string::npos) << said;
  }
}

TEST_F(DeviceUpdateTest, LostDatagramsAreResentAndTheUpdateStillVerifies) {
  // Another loopback address than the test above, so that both may run at once.
  const std::string address = "127.0." + std::to_string(1 + ::getpid() % 250) + ".2";
  const auto simulator_ptr = Start_Simulator(workspace.Root(), address, 5);
  ASSERT_TRUE(simulator_ptr) << "no simulator could listen on " << address << ":2008";
  const Simulator& simulator = *simulator_ptr;
  ASSERT_EQ(Update(address, {"--option", "0", "--read-back", "1"}), 0);
  Expect_Everything_Written(simulator);
}

TEST_F(DeviceUpdateTest, EachFailureHasItsOwnExitCode) {
  const struct {
    const char* what;
    std::function<void(const fs::path& workspace, const fs::path& project)> arrange;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"address refused", [](const fs::path&, const fs::path&) {}, {"--ip", "127.0.0"}, 2},
      {"unknown option", [](const fs::path&, const fs::path&) {}, {"--option", "3"}, 2},
      {"project whose check finds errors",
       [](const fs::path&, const fs::path& project) {
         std::ofstream(project / "ParGen.xml") << "<Par_Gen><MTCPs_IP1>";
       },
       {},
       11},
      {"project that does not compile, unchecked",
       [](const fs::path&, const fs::path& project) {
         std::ofstream(project / "ParGen.xml") << "<Par_Gen><MTCPs_IP1>";
       },
       {"--no-check"},
       3},
      {"bank files that cannot be written",
       [](const fs::path&, const fs::path& project) { fs::remove_all(project / "bin"); },
       {},
       4},
      {"description that cannot be written",
       [](const fs::path& ws, const fs::path&) { fs::create_directory(ws / "Ethernet_Update.xml"); },
       {},
       7},
      {"updater missing", [](const fs::path& ws, const fs::path&) { fs::remove(ws / "Ethernet_Update.exe"); }, {}, 8},
      {"updater that fails",
       [](const fs::path& ws, const fs::path&) {
         fs::remove(ws / "Ethernet_Update.exe");
         std::ofstream(ws / "Ethernet_Update.exe") << "#!/bin/sh\nexit 3\n";
         fs::permissions(ws / "Ethernet_Update.exe", fs::perms::owner_all);
       },
       {},
       10},
      {"firmware file missing", [](const fs::path& ws, const fs::path&) { fs::remove(ws / "MASTER" / "Sim40516.sim"); },
       {}, 12},
      {"firmware file that reaches into the configuration",
       [](const fs::path& ws, const fs::path&) {
         Write_Bytes(ws / "MASTER" / "Sim40516.sim", Bytes(0x66000 - 0x8000 + 1, 0x5A));
       },
       {},
       12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(workspace.Root(), project);
    EXPECT_EQ(Update("127.0.0.1", c.args), c.code);
    Restore_Workspace();
  }
  EXPECT_FALSE(fs::exists(project / kHistoryFileName)) << "a failed update was recorded";
}

// Undoes what a failure case broke.
void DeviceUpdateTest::Restore_Workspace() {
  Write_Project();
  fs::create_directories(project / "bin");
  fs::copy_file(kBinDir / "Ethernet_Update.exe", workspace.Root() / "Ethernet_Update.exe",
                fs::copy_options::overwrite_existing);
  Write_Bytes(workspace.Root() / "MASTER" / "Sim40516.sim", firmware);
  if (fs::is_directory(workspace.Root() / "Ethernet_Update.xml")) fs::remove(workspace.Root() / "Ethernet_Update.xml");
}

TEST_F(DeviceUpdateTest, ManyConvertersInOneRunEachWithItsOwnResult) {
  fs::create_directories(workspace.Root() / "sim2");
  fs::create_directories(workspace.Root() / "sim3");
  // 127.0.0.2 and 127.0.0.3, or, while another run of this test holds them, addresses of
  // this process's own. Nothing listens on the third: it answers echo requests (all of
  // 127/8 is this host's) but its updater gets no answer.
  std::string net = "127.0.0.";
  auto clean = Start_Simulator(workspace.Root() / "sim2", net + "2", 0, 4);
  auto lossy = clean ? Start_Simulator(workspace.Root() / "sim3", net + "3", 30, 4) : nullptr;
  if (!clean || !lossy) {
    clean.reset();
    net = "127." + std::to_string(2 + ::getpid() % 200) + ".0.";
    clean = Start_Simulator(workspace.Root() / "sim2", net + "2", 0);
    lossy = Start_Simulator(workspace.Root() / "sim3", net + "3", 30);
  }
  ASSERT_TRUE(clean && lossy) << "no simulator could listen on " << net << "2 or " << net << "3";
  const fs::path targets = workspace.Root() / "targets.csv";
  std::ofstream(targets) << "project,address,option,read-back\n"
                            "# the hall's three converters\n"
                            "PROJECTS/Hall,"
                         << net << "2,0,1\nPROJECTS/Hall, " << net << "3 ,0,1\nPROJECTS/Hall," << net << "4,2,1\n";
  const auto [said, exit_code] =
      test::Output_And_Exit(Spawn({(kBinDir / "quillmere-cli").string(), "update", "--targets", targets.string(),
                             "--workspace", workspace.Root().string(), "--jobs", "3", "--json"},
                            true));
  const nlohmann::json summary = nlohmann::json::parse(said, nullptr, false);
  ASSERT_FALSE(summary.is_discarded()) << said;
  ASSERT_EQ(summary["targets"].size(), 3U) << said;
  if (summary["targets"][0]["exit_code"] == 6) GTEST_SKIP() << "this system permits no ICMP socket for this user";

  EXPECT_EQ(exit_code, 13);
  EXPECT_EQ(summary["ok"], false);
  EXPECT_EQ(summary["exit_code"], 13);
  EXPECT_EQ(summary["updated"], 2);
  EXPECT_EQ(summary["failed"], 1);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(summary["targets"][i]["address"], net + std::to_string(i + 2));
    EXPECT_EQ(summary["targets"][i]["ok"], i < 2) << said;
  }
  EXPECT_EQ(summary["targets"][2]["exit_code"], 10) << "the updater got no answer";
  const fs::path log = summary["targets"][2]["log"].get<std::string>();
  EXPECT_TRUE(fs::exists(log)) << "a failed target keeps its log";
  fs::remove_all(log.parent_path().parent_path());  // the run's folder of private workspaces
  Expect_Everything_Written(*clean);
  Expect_Everything_Written(*lossy);
  EXPECT_FALSE(fs::exists(workspace.Root() / "Ethernet_Update.xml")) << "each target has its own workspace";

  const Result<UpdateHistory> read = Read_Update_History(project);
  ASSERT_TRUE(read.ok()) << read.message();
  const UpdateHistory& history = *read;
  EXPECT_EQ(history.records.size(), 2U) << "one line per updated converter";
  EXPECT_TRUE(history.warnings.empty());
}

TEST(PingCommand, ExitCodeTellsReachableFromAddressErrors) {
  const auto ping = [](const std::string& host) {
    return Wait_For(Spawn({(kBinDir / "quillmere-cli").string(), "ping", host}, false));
  };
  // Texts the address check refuses never reach the network.
  for (const char* refused : {"127.0.0", "1.2.3.4.5", "127.0.0.256", "localhost"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(ping(refused), 2);
  }
  const int loopback = ping("127.0.0.1");
  if (loopback == 2) GTEST_SKIP() << "this system permits no ICMP socket for this user";
  EXPECT_EQ(loopback, 0);
}

// The helpers that start programs leave them nothing of their own to inherit: a program left
// running (a Wine server lingers after its last program) must not hold a pipe of the helper.
// Each case fails only by waiting for the long-running program to end first.
TEST(StartedPrograms, AProgramLeftRunningHoldsNoPipeOfTheHelpers) {
  test::TempWorkspace workspace;
  const fs::path pid_file = workspace.Root() / "left_running.pid";
  // The scenario's result comes back while the program it started still runs.
  const std::optional<std::string> faults = test::Run_In_Child([] { return true; }, [&]() -> std::string {
    const Child left_running = Spawn({"/bin/sleep", "60"}, false);
    if (left_running.pid <= 0) return "sleep did not start";
    std::ofstream(pid_file) << left_running.pid;
    return "";
  });
  ASSERT_EQ(faults, std::optional<std::string>(""));
  pid_t scenario_program = -1;
  std::ifstream(pid_file) >> scenario_program;
  ASSERT_GT(scenario_program, 0);
  EXPECT_TRUE(Still_Running(scenario_program)) << "the result waited for the program the scenario left running";
  ::kill(scenario_program, SIGKILL);

  // A program whose output is no longer read ends at its next write, although a program started
  // after it still runs.
  const Child writer = Spawn({"/usr/bin/yes"}, true);
  const Child later = Spawn({"/bin/sleep", "60"}, false);
  ASSERT_GT(writer.pid, 0);
  ASSERT_GT(later.pid, 0);
  ::close(writer.output);
  Wait_For(writer);
  EXPECT_TRUE(Still_Running(later.pid)) << "the writer went on until the later program ended";
  ::kill(later.pid, SIGKILL);
  Wait_For(later);
}

}  // namespace
}  // namespace qm
