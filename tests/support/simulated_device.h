#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "flash/udp_link.h"
#include "sim/boot_loader.h"
#include "sim/serve.h"

namespace qm::test {

// The simulated converter on a thread of its own: its two flash files in `dir`, listening on
// `endpoint` (port 0: a free one), losing `drop_percent` of what it receives and of what it sends.
class SimulatedDevice {
 public:
  SimulatedDevice(const std::filesystem::path& dir, const sockaddr_in& endpoint, int drop_percent = 0)
      : main_path(dir / "main.bin"), esp32_path(dir / "esp32.bin"), random_(11), drop_percent_(drop_percent) {
    listening_ = main_.Open(main_path) && esp32_.Open(esp32_path) && socket_.Open(endpoint);
    if (listening_)
      thread_ = std::thread([this] {
        while (!stop_) server_.Serve_One(5);
      });
  }
  ~SimulatedDevice() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  SimulatedDevice(const SimulatedDevice&) = delete;
  SimulatedDevice& operator=(const SimulatedDevice&) = delete;

  bool Listening() const { return listening_; }
  sockaddr_in Endpoint() const { return *socket_.Local_Endpoint(); }

  const std::filesystem::path main_path, esp32_path;

 private:
  bool Lost() { return std::uniform_int_distribution<int>(0, 99)(random_) < drop_percent_; }

  sim::FlashFile main_, esp32_;
  flash::UdpSocket socket_;
  std::mt19937 random_;
  int drop_percent_;
  sim::BootLoader loader_{main_, esp32_, [](const std::string&) {}};
  sim::Server server_{socket_, loader_, [this] { return Lost(); }};
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qm::test
