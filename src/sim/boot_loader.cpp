/*
 * Lets one updater at a time work on the two flash memories and turns each request into a reply.
 * Handle first settles who holds the boot loader, then passes the holder's request to Serve, which
 * acts on the flash the target selects. The holder, the time it was last heard and the holder last
 * released carry over from one call to the next.
 */
#include "sim/boot_loader.h"

#include "flash/udp_link.h"

namespace qm::sim {
namespace {

const char* Flash_Name(flash::Target target) { return target == flash::Target::Main ? "main" : "ESP32"; }

}  // namespace

bool BootLoader::Holder::Is(const flash::Packet& request, const sockaddr_in& from) const {
  return request.session == session && flash::Same_Endpoint(from, endpoint);
}

BootLoader::BootLoader(FlashFile& main, FlashFile& esp32, Log log) : main_(main), esp32_(esp32), log_(std::move(log)) {}

flash::Packet BootLoader::Handle(const flash::Packet& request, const sockaddr_in& from, Clock::time_point now) {
  // Silence is noticed only when another session or sender asks, so a holder that returns after a
  // longer pause still holds. At exactly 5 seconds the other request already gets the release.
  if (holder_ && !holder_->Is(request, from) && now - last_heard_ >= kIdleRelease) {
    log_("boot loader released: its updater fell silent");
    holder_.reset();
  }
  const auto type = static_cast<flash::Type>(request.type);
  if (!holder_ && type == flash::Type::EnterBootLoader) {
    holder_ = Holder{request.session, from};
    released_.reset();
    log_("boot loader entered");
  }
  // The holder's own repeated EnterBootLoader passes this check, and Serve answers it again with
  // the window.
  if (!holder_ || !holder_->Is(request, from)) {
    const bool resent_release = type == flash::Type::GoToApplication && released_ && released_->Is(request, from);
    return flash::Reply_To(request, resent_release ? flash::Result::Done : flash::Result::Busy);
  }
  last_heard_ = now;
  flash::Packet reply = Serve(request);
  if (type == flash::Type::GoToApplication) {
    // Kept before the reset, because the reply may be lost and the same request come again.
    released_ = holder_;
    holder_.reset();
  }
  return reply;
}

flash::Packet BootLoader::Serve(const flash::Packet& request) {
  FlashFile& flash = Flash_Of(request.target);
  switch (static_cast<flash::Type>(request.type)) {
    case flash::Type::Write:
      return flash::Reply_To(
          request, flash.Write(request.address, request.data) ? flash::Result::Done : flash::Result::OutsideFlash);
    case flash::Type::Read: {
      std::optional<std::vector<std::uint8_t>> bytes = flash.Read(request.address, request.length);
      if (!bytes) return flash::Reply_To(request, flash::Result::OutsideFlash);
      return flash::Reply_To(request, flash::Result::Done, std::move(*bytes));
    }
    case flash::Type::GoToApplication:
      log_(std::string("go to application: ") + Flash_Name(request.target));
      return flash::Reply_To(request, flash::Result::Done);
    case flash::Type::EnterBootLoader: {
      flash::Packet reply = flash::Reply_To(request, flash::Result::Done);
      reply.window = kWindow;
      return reply;
    }
  }
  // The request type is cast unchecked, so a value without a case ends here.
  return flash::Reply_To(request, flash::Result::Malformed);
}

}  // namespace qm::sim
