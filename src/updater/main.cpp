// Ethernet_Update.exe: the stand-in updater. It reads Ethernet_Update.xml beside itself and
// writes every file it names into the converter's flash over the flash protocol (see
// flash_protocol.h), reading back and comparing where the description asks for it. With a
// display it shows one progress bar per operation, unless started with --headless; the exit
// codes are those of update_run.h either way.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/update/update_description.h"
#include "updater/update_run.h"
#ifdef QM_UPDATER_WINDOW
#include "updater/progress_window.h"
#endif

namespace {

namespace fs = std::filesystem;
using namespace qm::updater;

const char* Flash_Name(qm::flash::Target target) { return target == qm::flash::Target::Main ? "main" : "ESP32"; }

// One line per operation and one when it is written or verified.
class PrintedReport final : public UpdateReport {
 public:
  void Operation_Started(std::size_t, const FlashOperation& operation) override {
    std::printf("Ethernet_Update: %s -> %s flash at 0x%X\n", operation.file.string().c_str(),
                Flash_Name(operation.target), static_cast<unsigned>(operation.start_address));
    std::fflush(stdout);
  }
  void Operation_Progress(std::size_t, std::size_t done, std::size_t total, bool reading_back) override {
    if (done == total) std::printf("Ethernet_Update:   %zu bytes %s\n", total, reading_back ? "verified" : "written");
  }
};

fs::path Own_Folder(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0).parent_path() : self.parent_path();
}

#ifdef QM_UPDATER_WINDOW
bool Has_Display() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && (std::string(platform) == "offscreen" || std::string(platform) == "minimal")) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}
#endif

}  // namespace

int main(int argc, char** argv) {
  [[maybe_unused]] bool headless = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--headless") {
      std::fprintf(stderr, "usage: Ethernet_Update.exe [--headless]\n");
      return kDescriptionWrong;
    }
    headless = true;
  }
  UpdatePlan plan;
  const qm::Status read = Read_Update_Plan(Own_Folder(argv[0]) / qm::kUpdateDescriptionFileName, plan);
#ifdef QM_UPDATER_WINDOW
  if (!headless && Has_Display()) return Run_With_Window(argc, argv, read, plan);
#endif
  if (!read) {
    std::fprintf(stderr, "Ethernet_Update: %s\n", read.message().c_str());
    return kDescriptionWrong;
  }
  std::printf("Ethernet_Update: device %s, port %u, %zu operations\n", plan.device_address.c_str(),
              static_cast<unsigned>(plan.boot_port), plan.operations.size());
  PrintedReport report;
  const UpdateResult result = Run_Plan(plan, report);
  std::fprintf(result.exit_code == kUpdated ? stdout : stderr, "Ethernet_Update: %s\n", result.message.c_str());
  return result.exit_code;
}
