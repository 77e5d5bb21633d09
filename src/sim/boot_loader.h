#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "sim/flash_file.h"

namespace qm::sim {

// The simulated boot loader: serves the flash protocol's requests on its two flash memories.
// The first updater that asks to enter the boot loader holds it, by its session and its
// address and port, until it sends the device to its application or falls silent for
// `kIdleRelease`; until then every request of any other session or sender is refused (Busy)
// and changes nothing.
class BootLoader {
 public:
  using Clock = std::chrono::steady_clock;
  using Log = std::function<void(const std::string& line)>;
  static constexpr Clock::duration kIdleRelease = std::chrono::seconds(5);
  // How many requests the simulator lets an updater keep outstanding.
  static constexpr std::uint8_t kWindow = 16;

  BootLoader(FlashFile& main, FlashFile& esp32, Log log);

  // The reply to one request from `from`, received at `now`; a request outside the flash is
  // refused and changes nothing.
  flash::Packet Handle(const flash::Packet& request, const sockaddr_in& from, Clock::time_point now);

 private:
  struct Holder {
    std::uint64_t session = 0;
    sockaddr_in endpoint{};
    bool Is(const flash::Packet& request, const sockaddr_in& from) const;
  };

  flash::Packet Serve(const flash::Packet& request);
  FlashFile& Flash_Of(flash::Target target) { return target == flash::Target::Main ? main_ : esp32_; }

  FlashFile& main_;
  FlashFile& esp32_;
  Log log_;
  std::optional<Holder> holder_;
  Clock::time_point last_heard_{};
  // The holder that last left the boot loader: its resent go-to-application is answered again.
  std::optional<Holder> released_;
};

}  // namespace qm::sim
