// Any datagram may reach the updater or the simulator. Whatever decodes must encode to the
// same bytes, and a decoded request served by the simulated boot loader must give a
// well-formed reply that repeats its session and sequence.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "sim/boot_loader.h"

namespace {

struct Device {
  Device() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const std::filesystem::path main_path = dir / ("qm_fuzz_main_" + tag + ".bin");
    const std::filesystem::path esp32_path = dir / ("qm_fuzz_esp32_" + tag + ".bin");
    if (!main.Open(main_path) || !esp32.Open(esp32_path)) std::abort();
    // Open files stay usable; nothing is left behind.
    std::filesystem::remove(main_path);
    std::filesystem::remove(esp32_path);
  }
  qm::sim::FlashFile main, esp32;
  qm::sim::BootLoader loader{main, esp32, [](const std::string&) {}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Device device;
  const std::span<const std::uint8_t> datagram(data, size);
  const std::optional<qm::flash::Packet> packet = qm::flash::Decode(datagram);
  if (!packet) return 0;
  const std::vector<std::uint8_t> encoded = qm::flash::Encode(*packet);
  if (!std::equal(encoded.begin(), encoded.end(), datagram.begin(), datagram.end())) std::abort();
  if (packet->Is_Reply()) return 0;

  // The sender follows the session's low bit, so that both the holder and others are tried.
  const sockaddr_in from = *qm::flash::Ipv4_Endpoint(packet->session & 1 ? "127.0.0.1" : "127.0.0.2", 40000);
  const qm::flash::Packet reply = device.loader.Handle(*packet, from, qm::sim::BootLoader::Clock::now());
  const std::optional<qm::flash::Packet> reread = qm::flash::Decode(qm::flash::Encode(reply));
  if (!reread || reread->session != packet->session || reread->sequence != packet->sequence ||
      reread->type != (packet->type | qm::flash::kReplyBit)) {
    std::abort();
  }
  return 0;
}
