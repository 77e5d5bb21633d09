// The updater reads Ethernet_Update.xml as it finds it beside itself: any bytes must read
// without a crash, and a plan that reads must lie inside both flashes without overlaps.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "updater/update_plan.h"

namespace {

// The description's file, removed when the fuzzer ends.
struct DescriptionFile {
  ~DescriptionFile() { std::filesystem::remove(path); }
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qm_fuzz_Ethernet_Update_" + std::to_string(::getpid()) + ".xml");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DescriptionFile file;
  const std::filesystem::path& path = file.path;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  qm::updater::UpdatePlan plan;
  if (!qm::updater::Read_Update_Plan(path, plan)) return 0;
  if (plan.operations.empty() || plan.boot_port == 0 || !qm::updater::Check_Plan(plan)) std::abort();
  return 0;
}
