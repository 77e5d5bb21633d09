#pragma once

#include <functional>
#include <string>

#include "sim/flash_file.h"
#include "updater/flash_protocol.h"

namespace qm::sim {

// The simulated boot loader: serves the flash protocol's requests on its two flash memories.
class BootLoader {
 public:
  using Log = std::function<void(const std::string& line)>;
  BootLoader(FlashFile& main, FlashFile& esp32, Log log);

  // The reply to one request; a request outside the flash is refused and changes nothing.
  flash::Packet Handle(const flash::Packet& request);

 private:
  FlashFile& Flash_Of(flash::Target target) { return target == flash::Target::Main ? main_ : esp32_; }

  FlashFile& main_;
  FlashFile& esp32_;
  Log log_;
};

}  // namespace qm::sim
