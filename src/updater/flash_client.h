#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "updater/update_plan.h"

namespace qm::updater {

// How an exchange with the device or a whole operation ended.
struct Outcome {
  enum class Kind { Done, NoAnswer, Refused, Mismatch };
  Kind kind = Kind::Done;
  std::string message;
  bool ok() const { return kind == Kind::Done; }
};

// Retry rules. The wait for a reply follows the measured round trip (smoothed round trip
// plus four times its variation, as TCP does) between `min_wait` and `max_wait`. Only the
// answer to a request sent once measures a round trip (Karn's rule); until the first one,
// every request waits `first_wait`, doubled at each time-out and kept so for the requests
// after, as TCP keeps its backed-off time-out: a slow link soon waits long enough for a
// request to be answered at its first try. Until the device has answered anything, that wait
// stays within a 32nd of the silence limit, so that a lossy link gets enough tries.
// Once measured, a request resent while the device answers nothing at all waits twice as
// long as the send before (at most `max_wait`, and at most a 32nd of the silence limit unless
// the measured wait is longer); one resent while the device answers others was lost alone and
// waits the measured time again. A device that answers nothing for `silence_limit` is given
// up, and so is a request sent `max_tries` times. At most `max_window` requests are
// outstanding, fewer when the device says it takes fewer.
struct RetryRules {
  // A floor over the timer's and the scheduler's jitter only: a lost reply on a link that
  // answers in a fraction of a millisecond is resent after 1 ms, not after many round trips.
  std::chrono::microseconds min_wait{1000};
  // Some round trips of a LAN: a lost first request costs little, and a slower link doubles it.
  std::chrono::microseconds first_wait{5000};
  std::chrono::microseconds max_wait{1000000};
  std::chrono::milliseconds silence_limit{5000};
  int max_tries = 100;
  int max_window = 32;
};

// Progress of a transfer: bytes done so far.
using ChunkProgress = std::function<void(std::size_t done)>;

// Talks to the boot loader at `device` over `link` under one session. Every reply must come
// from the device's address and port and repeat the session and the sequence number of a
// request still waiting; anything else is dropped without extending any wait.
class FlashClient {
 public:
  FlashClient(flash::DatagramLink& link, const sockaddr_in& device, std::uint64_t session, RetryRules rules);

  // Puts the device into its boot loader for this session and learns how many requests it takes at once.
  Outcome Enter_Boot_Loader(flash::Target target);
  Outcome Write(flash::Target target, std::uint32_t address, std::span<const std::uint8_t> bytes,
                const ChunkProgress& progress);
  Outcome Read(flash::Target target, std::uint32_t address, std::size_t size, std::vector<std::uint8_t>& bytes);
  Outcome Go_To_Application(flash::Target target);

 private:
  using Clock = flash::DatagramLink::Clock;
  struct Pending;
  // A request to send and, for a write, the bytes it carries (kept by the caller until the exchange ends).
  struct Request {
    flash::Packet header;
    std::span<const std::uint8_t> data{};
  };
  // What a reply means to its request: Done to go on, anything else ends the transfer.
  using ReplyCheck = std::function<Outcome(const flash::Packet& request, const flash::Packet& reply)>;

  // Sends every request, at most `window_` at a time, until each has its reply.
  Outcome Exchange_All(const std::vector<Request>& requests, const ReplyCheck& check);
  Outcome Exchange(flash::Packet request, flash::Packet& reply);
  bool Send(Pending& pending, Clock::time_point now);
  std::optional<std::size_t> Waiting_Request(const flash::DatagramLink::Datagram& datagram,
                                             const std::vector<Pending>& pending, std::uint32_t first_sequence,
                                             flash::Packet& reply) const;
  void Measure_Round_Trip(Clock::duration sample);
  void Back_Off(Pending& late);
  void Back_Off_Unmeasured_Wait(const Pending& late);

  flash::DatagramLink& link_;
  sockaddr_in device_;
  std::uint64_t session_;
  RetryRules rules_;
  std::uint32_t next_sequence_ = 1;
  std::size_t window_ = 1;
  // The reply wait: from the round-trip estimate, or backed off from `first_wait` until the first sample.
  Clock::duration wait_;
  bool measured_ = false;
  Clock::duration smoothed_ = Clock::duration::zero();
  Clock::duration variation_ = Clock::duration::zero();
  Clock::time_point last_reply_{};
  std::vector<std::uint8_t> datagram_;  // each send is encoded into it
};

// Progress of one operation: bytes done of the whole, and whether it is the read-back.
using Progress = std::function<void(std::size_t done, std::size_t total, bool reading_back)>;

// Writes the operation's file at its start address, reads it back and compares when asked,
// then sends the device to its application when asked.
Outcome Run_Operation(FlashClient& client, const FlashOperation& operation, const Progress& progress);

}  // namespace qm::updater
