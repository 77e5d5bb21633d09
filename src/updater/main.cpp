// Ethernet_Update.exe: the stand-in updater. It reads Ethernet_Update.xml beside itself and
// writes every file it names into the converter's flash over the flash protocol (see
// flash_protocol.h), reading back and comparing where the description asks for it. With a
// display it shows one progress bar per operation, unless started with --headless or with
// QUILLMERE_UPDATER_HEADLESS=1 in its environment (as the command line starts it); the exit
// codes are those of update_run.h either way. The window is a module loaded only then
// (window_module.h): a headless run loads no Qt.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "command_line/command_line.h"
#include "core/base/number_text.h"
#include "core/platform/own_program.h"
#include "core/update/update_description.h"
#include "core/update/updater_launch.h"
#include "updater/update_run.h"
#include "updater/window_module.h"

namespace {

namespace fs = std::filesystem;
using namespace qm::updater;

const char* Flash_Name(qm::flash::Target target) { return target == qm::flash::Target::Main ? "main" : "ESP32"; }

// One line per operation and one when it is written or verified.
class PrintedReport final : public UpdateReport {
 public:
  void Operation_Started(std::size_t, const FlashOperation& operation) override {
    std::printf("Ethernet_Update: %s -> %s flash at 0x%s\n", operation.file.string().c_str(),
                Flash_Name(operation.target), qm::text::Hex_Text(operation.start_address).c_str());
    std::fflush(stdout);
  }
  void Operation_Progress(std::size_t, std::size_t done, std::size_t total, bool reading_back) override {
    if (done != total) return;
    std::printf("Ethernet_Update:   %s bytes %s\n", qm::text::Whole_Text(total).c_str(),
                reading_back ? "verified" : "written");
  }
};

bool Has_Display() {
  const char* headless = std::getenv(qm::kUpdaterHeadlessVariable);
  if (headless != nullptr && std::string(headless) == "1") return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && (std::string(platform) == "offscreen" || std::string(platform) == "minimal")) return false;
#ifdef _WIN32
  return true;  // the desktop is always there
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

UpdateResult Run_Plan_With_Default_Rules(const UpdatePlan& plan, UpdateReport& report) { return Run_Plan(plan, report); }

// The progress window's module beside the updater; nothing when it is not there (a build
// without windows) or cannot be loaded, and the update then runs without a window.
RunWithWindowFunction Window_Module(const fs::path& folder) {
  return reinterpret_cast<RunWithWindowFunction>(qm::Module_Function(folder / Window_Module_File_Name(), kRunWithWindowSymbol));
}

const qm::cli::CommandSyntax& Updater_Syntax() {
  static const qm::cli::CommandSyntax syntax = {
      .program = "Ethernet_Update.exe",
      .description = "Reads Ethernet_Update.xml beside itself and writes every file it names into the\n"
                     "converter's flash over UDP, reading back and comparing where the description\n"
                     "asks for it. With a display it shows one progress bar per operation.",
      .options = {{"--headless", "", "no progress window, even with a display"}},
      .exit_codes = {{kUpdated, "everything written, and verified where asked"},
                     {kDescriptionWrong, "the description is missing or wrong, or a wrong command line"},
                     {kNoAnswer, "the device does not answer"},
                     {kRefused, "the device refused a request"},
                     {kReadBackDiffers, "the read-back differs from the file"},
                     {kFileUnreadable, "a file cannot be read"},
                     {kNoSocket, "no UDP socket"}},
      .usage_error_code = kDescriptionWrong,
  };
  return syntax;
}

}  // namespace

int main(int argc, char** argv) {
  const qm::cli::ParseResult command_line = qm::cli::Parse_Command_Line(Updater_Syntax(), {argv + 1, argv + argc});
  if (const auto exit_code = qm::cli::Exit_Before_Running(Updater_Syntax(), command_line)) return *exit_code;
  const fs::path folder = qm::Executable_Folder();
  UpdatePlan plan;
  const qm::Status read = Read_Update_Plan(folder / qm::kUpdateDescriptionFileName, plan);
  if (!command_line.args.Has("--headless") && Has_Display()) {
    if (const RunWithWindowFunction run_with_window = Window_Module(folder)) {
      return run_with_window(argc, argv, {&read, &plan, &Run_Plan_With_Default_Rules});
    }
  }
  if (!read) {
    std::fprintf(stderr, "Ethernet_Update: %s\n", read.message().c_str());
    return plan.file_unreadable ? kFileUnreadable : kDescriptionWrong;
  }
  std::printf("Ethernet_Update: device %s, port %s, %s operations\n", plan.device_address.c_str(),
              qm::text::Whole_Text(plan.boot_port).c_str(), qm::text::Whole_Text(plan.operations.size()).c_str());
  PrintedReport report;
  const UpdateResult result = Run_Plan(plan, report);
  std::fprintf(result.exit_code == kUpdated ? stdout : stderr, "Ethernet_Update: %s\n", result.message.c_str());
  return result.exit_code;
}
