#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "updater/flash_protocol.h"
#include "updater/udp_link.h"
#include "updater/update_plan.h"

namespace qm::updater {

// How an exchange with the device or a whole operation ended.
struct Outcome {
  enum class Kind { Done, NoAnswer, Refused, Mismatch, FileUnreadable };
  Kind kind = Kind::Done;
  std::string message;
  bool ok() const { return kind == Kind::Done; }
};

// Retry rules: a request without its reply after `reply_timeout_ms` is sent again, at most
// `max_tries` times in all.
struct RetryRules {
  int reply_timeout_ms = 30;
  int max_tries = 100;
};

// Talks to the boot loader at `device` over `socket`, one request at a time.
class FlashClient {
 public:
  FlashClient(flash::UdpSocket& socket, const sockaddr_in& device, RetryRules rules);

  Outcome Write(flash::Target target, std::uint32_t address, std::span<const std::uint8_t> bytes);
  Outcome Read(flash::Target target, std::uint32_t address, std::size_t size, std::vector<std::uint8_t>& bytes);
  Outcome Go_To_Application(flash::Target target);

 private:
  Outcome Exchange(flash::Packet request, flash::Packet& reply);

  flash::UdpSocket& socket_;
  sockaddr_in device_;
  RetryRules rules_;
  std::uint32_t next_sequence_ = 1;
};

// Progress of one operation: bytes done of the whole, and whether it is the read-back.
using Progress = std::function<void(std::size_t done, std::size_t total, bool reading_back)>;

// Writes the operation's file at its start address, reads it back and compares when asked,
// then sends the device to its application when asked.
Outcome Run_Operation(FlashClient& client, const FlashOperation& operation, const Progress& progress);

}  // namespace qm::updater
