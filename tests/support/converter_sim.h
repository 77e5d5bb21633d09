#pragma once

// Helpers of the tests and benchmarks that run the updater against converter-sim: flash
// files, started programs, a simulator on one loopback address, a sample project.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qm::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One read of the whole file: the flash files are 8 MiB each.
inline Bytes Read_Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(fs::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void Write_Bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Random_Bytes(std::size_t size, unsigned seed) {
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

// With `discard_errors`, its standard error goes to /dev/null.
inline Child Spawn(const std::vector<std::string>& args, bool capture_output, bool discard_errors = false) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_fds[2] = {-1, -1};
  // Close-on-exec: the program gets the write end only as its standard output, and programs
  // started later do not inherit the read end.
  if (capture_output && ::pipe2(pipe_fds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  }
  if (discard_errors) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  child.output = pipe_fds[0];
  return child;
}

inline int Wait_For(const Child& child) {
  int status = 0;
  if (child.pid <= 0 || ::waitpid(child.pid, &status, 0) != child.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command that starts the simulator of this build.
inline std::vector<std::string> Built_Simulator() { return {(fs::path(QM_BIN_DIR) / "converter-sim").string()}; }

// The simulator on one loopback address, started and stopped with the test. `program` starts
// it (another build's simulator, or one under Wine, gets its arguments after it).
class Simulator {
 public:
  Simulator(const fs::path& dir, const std::string& address, int drop_percent,
            std::vector<std::string> program = Built_Simulator()) {
    main_flash = dir / "main_flash.bin";
    esp32_flash = dir / "esp32_flash.bin";
    program.insert(program.end(), {"--address", address, "--flash", main_flash.string(), "--esp32-flash",
                                   esp32_flash.string(), "--drop-percent", std::to_string(drop_percent), "--seed", "7"});
    child_ = Spawn(program, true);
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

  // Ends the simulator at once, as a converter that loses its power.
  void Kill() const { ::kill(child_.pid, SIGKILL); }

  fs::path main_flash, esp32_flash;

 private:
  Child child_;
};

// Another run of these tests (another build folder) may hold the port a moment: try again.
inline std::unique_ptr<Simulator> Start_Simulator(const fs::path& dir, const std::string& address, int drop_percent,
                                                  int attempts = 40) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    auto simulator = std::make_unique<Simulator>(dir, address, drop_percent);
    if (simulator->Ready()) return simulator;
    simulator.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return nullptr;
}

// All of a child's standard output, then its exit code.
inline std::pair<std::string, int> Output_And_Exit(const Child& child) {
  std::string said;
  char chunk[4096];
  for (ssize_t got; (got = ::read(child.output, chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(got));
  ::close(child.output);
  return {said, Wait_For(child)};
}

// Where an update of firmware and configuration puts each file: the firmware and web pages of
// the workspace's `master` folder, the bank files of `project`'s bin folder.
struct FlashPlace {
  const char* flash;  // the simulator's flash file it lands in
  std::uint32_t address;
  fs::path file;
};
inline std::vector<FlashPlace> Flash_Places(const fs::path& master, const fs::path& project) {
  const fs::path bin = project / "bin";
  return {{"main_flash.bin", 0x8000, master / "Sim40516.sim"},
          {"main_flash.bin", 0xC0000, master / "web_files_dali.bin"},
          {"main_flash.bin", 0x66000, bin / "bank.bin"},
          {"esp32_flash.bin", 0x110000, master / "Sim40516_ESP32.sim"},
          {"esp32_flash.bin", 0x350000, master / "web_files_dali.bin"},
          {"esp32_flash.bin", 0x09000, bin / "bank_ESP32_1.bin"},
          {"esp32_flash.bin", 0x310000, bin / "bank_ESP32_2.bin"}};
}

// The files of `places` that the flash files in `flash_dir` do not hold byte for byte at their
// address with an erased byte after them, one line each; "" when every file is in place.
inline std::string Misplaced_Files(const std::vector<FlashPlace>& places, const fs::path& flash_dir) {
  std::string misplaced;
  for (const FlashPlace& place : places) {
    const Bytes flash = Read_Bytes(flash_dir / place.flash);
    const Bytes file = Read_Bytes(place.file);
    const bool held = place.address + file.size() < flash.size() &&
                      std::equal(file.begin(), file.end(), flash.begin() + place.address) &&
                      flash[place.address + file.size()] == 0xFF;
    if (!held) misplaced += place.file.filename().string() + " is not at its address in " + place.flash + "\n";
  }
  return misplaced;
}

// A project whose three files hold something in every section the update sends.
inline void Write_Sample_Project(const fs::path& project) {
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

}  // namespace qm::test
