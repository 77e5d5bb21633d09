#include "sim/boot_loader.h"

namespace qm::sim {

BootLoader::BootLoader(FlashFile& main, FlashFile& esp32, Log log) : main_(main), esp32_(esp32), log_(std::move(log)) {}

flash::Packet BootLoader::Handle(const flash::Packet& request) {
  FlashFile& flash = Flash_Of(request.target);
  const char* name = request.target == flash::Target::Main ? "main" : "ESP32";
  switch (static_cast<flash::Type>(request.type)) {
    case flash::Type::Write:
      return flash::Reply_To(
          request, flash.Write(request.address, request.data) ? flash::Result::Done : flash::Result::OutsideFlash);
    case flash::Type::Read: {
      std::vector<std::uint8_t> bytes;
      if (!flash.Read(request.address, request.length, bytes))
        return flash::Reply_To(request, flash::Result::OutsideFlash);
      return flash::Reply_To(request, flash::Result::Done, std::move(bytes));
    }
    case flash::Type::GoToApplication:
      log_(std::string("go to application: ") + name);
      return flash::Reply_To(request, flash::Result::Done);
  }
  return flash::Reply_To(request, flash::Result::Malformed);
}

}  // namespace qm::sim
