// The device update end to end: quillmere-cli update compiles a project, checks the address,
// writes the description and runs the stand-in updater, which writes everything into the
// converter simulator on loopback.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/report/update_history.h"
#include "support/temp_workspace.h"

extern char** environ;

namespace qm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kBinDir = QM_BIN_DIR;

// One read of the whole file: the flash files are 8 MiB each.
Bytes Read_Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(fs::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void Write_Bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Random_Bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// A started program; `output` reads its standard output when asked for.
struct Child {
  pid_t pid = -1;
  int output = -1;
};

Child Spawn(const std::vector<std::string>& args, bool capture_output) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_fds[2] = {-1, -1};
  if (capture_output && ::pipe(pipe_fds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  }
  Child child;
  if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  child.output = pipe_fds[0];
  return child;
}

int Wait_For(const Child& child) {
  int status = 0;
  if (child.pid <= 0 || ::waitpid(child.pid, &status, 0) != child.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The simulator on one loopback address, started and stopped with the test.
class Simulator {
 public:
  Simulator(const fs::path& dir, const std::string& address, int drop_percent) {
    main_flash = dir / "main_flash.bin";
    esp32_flash = dir / "esp32_flash.bin";
    child_ =
        Spawn({(kBinDir / "converter-sim").string(), "--address", address, "--flash", main_flash.string(),
               "--esp32-flash", esp32_flash.string(), "--drop-percent", std::to_string(drop_percent), "--seed", "7"},
              true);
  }
  ~Simulator() {
    if (child_.pid > 0) ::kill(child_.pid, SIGTERM);
    Wait_For(child_);
    if (child_.output >= 0) ::close(child_.output);
  }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Blocks until the simulator says it listens; false when it ended instead.
  bool Ready() {
    std::string said;
    char c = 0;
    while (said.find('\n') == std::string::npos && ::read(child_.output, &c, 1) == 1) said += c;
    return said.find("listening on") != std::string::npos;
  }

  fs::path main_flash, esp32_flash;

 private:
  Child child_;
};

// Another run of these tests (another build folder) may hold the port a moment: try again.
std::unique_ptr<Simulator> Start_Simulator(const fs::path& dir, const std::string& address, int drop_percent) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    auto simulator = std::make_unique<Simulator>(dir, address, drop_percent);
    if (simulator->Ready()) return simulator;
    simulator.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return nullptr;
}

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

  void Write_Project() {
    std::ofstream(project / "ParGen.xml")
        << "<Par_Gen><MTCPs_IP1>127</MTCPs_IP1><MTCPs_IP2>0</MTCPs_IP2><MTCPs_IP3>0</MTCPs_IP3><MTCPs_IP4>1</MTCPs_IP4>"
           "<MTCPs_SUB1>255</MTCPs_SUB1><MTCPs_SUB2>255</MTCPs_SUB2><MTCPs_SUB3>255</MTCPs_SUB3>"
           "<MTCPs_SUB4>0</MTCPs_SUB4><MTCPs_EN_GAT>1</MTCPs_EN_GAT><MTCPs_GAT1>127</MTCPs_GAT1>"
           "<MTCPs_GAT2>0</MTCPs_GAT2><MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>254</MTCPs_GAT4>"
           "<SERIAL_SERIAL>1</SERIAL_SERIAL><SERIAL_BAUDRATE>3</SERIAL_BAUDRATE><SERIAL_PARITY>2</SERIAL_PARITY>"
           "<SERIAL_ID_BOARD>5</SERIAL_ID_BOARD><DALI_CONSOLE_PORT>10001</DALI_CONSOLE_PORT>"
           "<DALI_DISABLE_SCAN>0</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2></Par_Gen>"
           "<!--SW_VERSION = 1.105-->";
    std::ofstream devices(project / "DALI_Access.xml");
    devices << "<DALI_Access>";
    for (int i = 0; i < 64; ++i) {
      const std::string name = "DALI_ID_DEVICE_" + std::to_string(i);
      devices << "<" << name << ">" << (i % 3 == 0 ? "1" : "0") << "</" << name << ">"
              << "<" << name << "_MIN_MAN_VALUE>" << (i % 2) << "</" << name << "_MIN_MAN_VALUE>"
              << "<" << name << "_RECALL_LEVEL>" << (i == 6 ? "Recall Min-Max Level for Switch" : "None") << "</"
              << name << "_RECALL_LEVEL>";
    }
    devices << "</DALI_Access><!--SW_VERSION = 1.105-->";
    devices.close();
    std::ofstream(project / "DALI2_Access.xml")
        << "<DALI2_Access><DALI2_Functions_Rules>"
           "<row Function=\"Dim Up\" Condition=\"When Equal to Value\" Value=\"Short Press\" Channel=\"DALI Channel 3\""
           " Val=\"200\" Next_Function=\"2\" Mnemonic=\"hall up\"/>"
           "<row Function=\"Toggle\" Condition=\"When Equal to Value\" Value=\"Long Press Start\""
           " Channel=\"DALI Group 2\" Val=\"0\" Next_Function=\"0\" Mnemonic=\"hall toggle\"/>"
           "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>"
           "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"4\" Instance=\"0\""
           " Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"1 - hall up\" Position=\"10\" NumBytes=\"1\""
           " Mnemonic=\"hall button\"/>"
           "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.105-->";
  }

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

  // The bytes at `address` equal `expected`, and the flash byte after them is still erased.
  static void Expect_At(const Bytes& flash, std::uint32_t address, const Bytes& expected, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_LE(address + expected.size() + 1, flash.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flash.begin() + address));
    EXPECT_EQ(flash[address + expected.size()], 0xFF);
  }

  void Expect_Everything_Written(const Simulator& simulator) const {
    const Bytes main_flash = Read_Bytes(simulator.main_flash);
    const Bytes esp32_flash = Read_Bytes(simulator.esp32_flash);
    ASSERT_EQ(main_flash.size(), 8u * 1024 * 1024);
    ASSERT_EQ(esp32_flash.size(), 8u * 1024 * 1024);
    EXPECT_EQ(main_flash[0], 0xFF) << "nothing below the firmware";
    Expect_At(main_flash, 0x8000, firmware, "main firmware");
    Expect_At(main_flash, 0xC0000, web_pages, "main web pages");
    Expect_At(main_flash, 0x66000, Read_Bytes(project / "bin" / "bank.bin"), "bank.bin");
    Expect_At(esp32_flash, 0x110000, esp32_firmware, "ESP32 firmware");
    Expect_At(esp32_flash, 0x350000, web_pages, "ESP32 web pages");
    Expect_At(esp32_flash, 0x09000, Read_Bytes(project / "bin" / "bank_ESP32_1.bin"), "bank_ESP32_1.bin");
    Expect_At(esp32_flash, 0x310000, Read_Bytes(project / "bin" / "bank_ESP32_2.bin"), "bank_ESP32_2.bin");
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
  report::UpdateHistory history;
  ASSERT_TRUE(report::Read_Update_History(project, history));
  ASSERT_EQ(history.records.size(), 1U);
  EXPECT_TRUE(history.warnings.empty());
  const report::UpdateRecord& record = history.records[0];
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
    EXPECT_EQ(record.files[i], report::Summarise_Bank_File(record.files[i].name, sent[i])) << record.files[i].name;
  }

  // The project compiles to what was sent until it is changed.
  const auto diff_last = [&] {
    return Wait_For(Spawn({(kBinDir / "quillmere-cli").string(), "diff", project.string(), "--last-update"}, false));
  };
  EXPECT_EQ(diff_last(), 0);
  std::ofstream(project / "ParGen.xml") << "<Par_Gen><DALI_CONSOLE_PORT>10009</DALI_CONSOLE_PORT></Par_Gen>";
  EXPECT_EQ(diff_last(), 1);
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
  EXPECT_FALSE(fs::exists(project / report::kHistoryFileName)) << "a failed update was recorded";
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

}  // namespace
}  // namespace qm
