// Ethernet_Update.exe: the stand-in updater. It reads Ethernet_Update.xml beside itself and
// writes every file it names into the converter's flash over the flash protocol (see
// flash_protocol.h), reading back and comparing where the description asks for it.
//
// Exit codes: 0 everything written (and verified where asked), 1 the description is missing
// or wrong, 2 the device does not answer, 3 the device refused a request, 4 the read-back
// differs, 5 a file cannot be read, 6 no UDP socket.

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/update/update_description.h"
#include "updater/flash_client.h"
#include "updater/update_plan.h"

namespace {

namespace fs = std::filesystem;
using qm::updater::Outcome;

int Exit_Code_Of(Outcome::Kind kind) {
  switch (kind) {
    case Outcome::Kind::Done: return 0;
    case Outcome::Kind::NoAnswer: return 2;
    case Outcome::Kind::Refused: return 3;
    case Outcome::Kind::Mismatch: return 4;
    case Outcome::Kind::FileUnreadable: return 5;
  }
  return 1;
}

const char* Flash_Name(qm::flash::Target target) { return target == qm::flash::Target::Main ? "main" : "ESP32"; }

fs::path Own_Folder(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0).parent_path() : self.parent_path();
}

}  // namespace

int main(int, char** argv) {
  const fs::path description = Own_Folder(argv[0]) / qm::kUpdateDescriptionFileName;
  qm::updater::UpdatePlan plan;
  if (qm::Status read = qm::updater::Read_Update_Plan(description, plan); !read) {
    std::fprintf(stderr, "Ethernet_Update: %s\n", read.message().c_str());
    return 1;
  }
  qm::flash::UdpSocket socket;
  if (auto error = socket.Open(*qm::flash::Ipv4_Endpoint("0.0.0.0", 0))) {
    std::fprintf(stderr, "Ethernet_Update: %s\n", error->c_str());
    return 6;
  }
  qm::updater::FlashClient client(socket, *qm::flash::Ipv4_Endpoint(plan.device_address, plan.boot_port), {});
  std::printf("Ethernet_Update: device %s, port %u, %zu operations\n", plan.device_address.c_str(),
              static_cast<unsigned>(plan.boot_port), plan.operations.size());
  for (const qm::updater::FlashOperation& operation : plan.operations) {
    std::printf("Ethernet_Update: %s -> %s flash at 0x%X\n", operation.file.string().c_str(),
                Flash_Name(operation.target), static_cast<unsigned>(operation.start_address));
    std::fflush(stdout);
    const Outcome outcome = Run_Operation(client, operation, [](std::size_t done, std::size_t total, bool reading_back) {
      if (done == total) std::printf("Ethernet_Update:   %zu bytes %s\n", total, reading_back ? "verified" : "written");
    });
    if (!outcome.ok()) {
      std::fprintf(stderr, "Ethernet_Update: %s\n", outcome.message.c_str());
      return Exit_Code_Of(outcome.kind);
    }
  }
  std::printf("Ethernet_Update: update complete\n");
  return 0;
}
