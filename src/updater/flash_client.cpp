#include "updater/flash_client.h"

#include <algorithm>


namespace qm::updater {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;

// Replies to requests sent after a waiting one that make it count as lost without waiting
// for its time-out (as TCP's fast retransmit does); reordering of fewer never resends.
constexpr int kLaterRepliesForLoss = 3;

// At least this many tries of a request fit into the silence limit, however long it backs off.
constexpr int kTriesWithinSilence = 32;

std::string Target_Name(flash::Target target) { return target == flash::Target::Main ? "main" : "ESP32"; }

std::string Hex(std::uint32_t value) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

flash::Packet Header(flash::Type type, flash::Target target, std::uint32_t address, std::uint16_t length) {
  flash::Packet request;
  request.type = static_cast<std::uint8_t>(type);
  request.target = target;
  request.address = address;
  request.length = length;
  return request;
}

Outcome Refusal(const flash::Packet& request, const flash::Packet& reply) {
  if (reply.status == flash::Result::Busy) {
    return {Outcome::Kind::Refused, "the device's boot loader serves another updater"};
  }
  return {Outcome::Kind::Refused, "the device refused the request at " + Hex(request.address) + " of the " +
                                      Target_Name(request.target) + " flash"};
}

}  // namespace

struct FlashClient::Pending {
  flash::Packet request;                 // its header; the data stays where the caller keeps it
  std::span<const std::uint8_t> data{};  // what a write carries
  Clock::time_point sent{};
  Clock::time_point deadline{};
  int tries = 0;
  int later_replies = 0;   // replies to requests sent after this one since it was last sent
  int silent_resends = 0;  // resends in a row with no reply of the device to anything in between
  int back_off = 0;        // the wait of this request is the measured one times 2^back_off
  Clock::duration wait{};  // the client's wait when it was last sent
  bool answered = false;
};

FlashClient::FlashClient(flash::DatagramLink& link, const sockaddr_in& device, std::uint64_t session, RetryRules rules)
    : link_(link), device_(device), session_(session), rules_(rules), wait_(rules.first_wait) {}

bool FlashClient::Send(Pending& pending, Clock::time_point now) {
  if (pending.tries == rules_.max_tries) return false;
  ++pending.tries;
  pending.later_replies = 0;
  pending.sent = now;
  pending.wait = wait_;
  // Backing off never spaces the tries so far apart that a run of losses outlasts the silence
  // limit: on a link that loses much, the tries within it keep a request's own chance high.
  const Clock::duration spacing = std::max<Clock::duration>(wait_, rules_.silence_limit / kTriesWithinSilence);
  pending.deadline = now + std::min({wait_ * (1 << pending.back_off), spacing, Clock::duration(rules_.max_wait)});
  flash::Encode_Into(datagram_, pending.request, pending.data);
  link_.Send_To(device_, datagram_);  // a failed send is one more lost datagram
  return true;
}

void FlashClient::Measure_Round_Trip(Clock::duration sample) {
  if (!measured_) {
    measured_ = true;
    smoothed_ = sample;
    variation_ = sample / 2;
  } else {
    const Clock::duration error = sample > smoothed_ ? sample - smoothed_ : smoothed_ - sample;
    variation_ = (3 * variation_ + error) / 4;
    smoothed_ = (7 * smoothed_ + sample) / 8;
  }
  // The margin over the smoothed round trip is never below the floor over the jitter, as TCP's
  // clock granularity: a link of a steady round trip would otherwise wait exactly that long
  // and resend every request whose answer comes a little late.
  const Clock::duration margin = std::max<Clock::duration>(4 * variation_, rules_.min_wait);
  wait_ = std::clamp<Clock::duration>(smoothed_ + margin, rules_.min_wait, rules_.max_wait);
}

void FlashClient::Back_Off(Pending& late) {
  if (!measured_) {
    Back_Off_Unmeasured_Wait(late);
    return;
  }
  // A device that answered nothing since this send, a second time in a row, may be busy or
  // gone: wait twice as long. One that answered others meanwhile, or a first loss, was most
  // likely one lost datagram: send it again at the measured wait.
  late.silent_resends = last_reply_ <= late.sent ? late.silent_resends + 1 : 0;
  if (late.silent_resends > 1 && late.back_off < 16) ++late.back_off;
}

void FlashClient::Back_Off_Unmeasured_Wait(const Pending& late) {
  // Once for each wait that ran out, not for every request of a window sent under it.
  if (late.wait != wait_) return;
  // A device that answered only resent requests is alive but slower than the wait: it may
  // grow past the spacing that keeps enough tries for a device not heard from yet.
  const bool heard = last_reply_ != Clock::time_point{};
  const Clock::duration limit =
      heard ? Clock::duration(rules_.max_wait)
            : std::min<Clock::duration>(rules_.max_wait, rules_.silence_limit / kTriesWithinSilence);
  wait_ = std::min(2 * wait_, std::max(limit, wait_));
}

std::optional<std::size_t> FlashClient::Waiting_Request(const flash::DatagramLink::Datagram& datagram,
                                                        const std::vector<Pending>& pending,
                                                        std::uint32_t first_sequence, flash::Packet& reply) const {
  if (!flash::Same_Endpoint(datagram.from, device_)) return std::nullopt;
  std::optional<flash::Packet> decoded = flash::Decode(datagram.bytes);
  if (!decoded || !decoded->Is_Reply() || decoded->session != session_) return std::nullopt;
  const std::size_t index = decoded->sequence - first_sequence;  // wraps past the end for older requests
  if (index >= pending.size() || pending[index].tries == 0 || pending[index].answered) return std::nullopt;
  if (decoded->type != (pending[index].request.type | flash::kReplyBit)) return std::nullopt;
  reply = std::move(*decoded);
  return index;
}

Outcome FlashClient::Exchange_All(const std::vector<Request>& requests, const ReplyCheck& check) {
  std::vector<Pending> pending(requests.size());
  const std::uint32_t first_sequence = next_sequence_;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    pending[i].request = requests[i].header;
    pending[i].request.sequence = next_sequence_++;
    pending[i].request.session = session_;
    pending[i].data = requests[i].data;
  }
  const Outcome silent{Outcome::Kind::NoAnswer, "the device does not answer"};
  const Clock::time_point began = link_.Now();
  std::size_t next = 0;    // the first request not sent yet
  std::size_t oldest = 0;  // the first request without its reply
  std::size_t in_flight = 0;
  while (oldest < pending.size()) {
    for (; next < pending.size() && in_flight < window_; ++next, ++in_flight) Send(pending[next], link_.Now());
    // The silence limit is a deadline too, so that it is looked at on time.
    Clock::time_point deadline = std::max(began, last_reply_) + rules_.silence_limit;
    for (std::size_t i = oldest; i < next; ++i) {
      if (!pending[i].answered) deadline = std::min(deadline, pending[i].deadline);
    }
    if (auto datagram = link_.Receive_Until(deadline)) {
      flash::Packet reply;
      const std::optional<std::size_t> index = Waiting_Request(*datagram, pending, first_sequence, reply);
      if (!index) continue;
      Pending& answered = pending[*index];
      const Clock::time_point now = link_.Now();
      last_reply_ = now;
      // Only a request sent once tells its round trip (Karn's rule).
      if (answered.tries == 1) Measure_Round_Trip(now - answered.sent);
      answered.answered = true;
      --in_flight;
      if (Outcome outcome = check(answered.request, reply); !outcome.ok()) return outcome;
      for (std::size_t i = oldest; i < *index; ++i) {
        if (!pending[i].answered && pending[i].sent < answered.sent &&
            ++pending[i].later_replies == kLaterRepliesForLoss) {
          if (!Send(pending[i], now)) return silent;
        }
      }
      while (oldest < next && pending[oldest].answered) ++oldest;
      continue;
    }
    const Clock::time_point now = link_.Now();
    if (now - std::max(began, last_reply_) >= rules_.silence_limit) return silent;
    for (std::size_t i = oldest; i < next; ++i) {
      Pending& late = pending[i];
      if (late.answered || late.deadline > now) continue;
      Back_Off(late);
      if (!Send(late, now)) return silent;
    }
  }
  return {};
}

Outcome FlashClient::Exchange(flash::Packet request, flash::Packet& reply) {
  std::vector<Request> requests{{std::move(request)}};
  return Exchange_All(requests, [&](const flash::Packet& sent, const flash::Packet& answer) {
    reply = answer;
    return reply.status == flash::Result::Done ? Outcome{} : Refusal(sent, reply);
  });
}

Outcome FlashClient::Enter_Boot_Loader(flash::Target target) {
  flash::Packet reply;
  Outcome outcome = Exchange(Header(flash::Type::EnterBootLoader, target, 0, 0), reply);
  if (outcome.ok()) window_ = std::clamp<std::size_t>(reply.window, 1, static_cast<std::size_t>(rules_.max_window));
  return outcome;
}

Outcome FlashClient::Write(flash::Target target, std::uint32_t address, std::span<const std::uint8_t> bytes,
                           const ChunkProgress& progress) {
  std::vector<Request> requests;
  requests.reserve(bytes.size() / flash::kMaxChunk + 1);
  for (std::size_t offset = 0; offset < bytes.size(); offset += flash::kMaxChunk) {
    const std::size_t size = std::min<std::size_t>(flash::kMaxChunk, bytes.size() - offset);
    requests.push_back({Header(flash::Type::Write, target, address + static_cast<std::uint32_t>(offset),
                               static_cast<std::uint16_t>(size)),
                        bytes.subspan(offset, size)});
  }
  std::size_t done = 0;
  return Exchange_All(requests, [&](const flash::Packet& request, const flash::Packet& reply) {
    if (reply.status != flash::Result::Done) return Refusal(request, reply);
    done += request.length;
    progress(done);
    return Outcome{};
  });
}

Outcome FlashClient::Read(flash::Target target, std::uint32_t address, std::size_t size,
                          std::vector<std::uint8_t>& bytes) {
  bytes.assign(size, 0);
  std::vector<Request> requests;
  for (std::size_t offset = 0; offset < size; offset += flash::kMaxChunk) {
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(flash::kMaxChunk, size - offset));
    requests.push_back({Header(flash::Type::Read, target, address + static_cast<std::uint32_t>(offset), length)});
  }
  return Exchange_All(requests, [&](const flash::Packet& request, const flash::Packet& reply) {
    if (reply.status != flash::Result::Done) return Refusal(request, reply);
    if (reply.data.size() != request.length) return Outcome{Outcome::Kind::Refused, "the device sent a short read"};
    std::copy(reply.data.begin(), reply.data.end(), bytes.begin() + (request.address - address));
    return Outcome{};
  });
}

Outcome FlashClient::Go_To_Application(flash::Target target) {
  flash::Packet reply;
  return Exchange(Header(flash::Type::GoToApplication, target, 0, 0), reply);
}

Outcome Run_Operation(FlashClient& client, const FlashOperation& operation, const Progress& progress) {
  const std::span<const std::uint8_t> bytes(operation.bytes);
  if (Outcome entered = client.Enter_Boot_Loader(operation.target); !entered.ok()) return entered;
  // Progress every 64 KiB and at the end, so that the report follows the transfer.
  const std::size_t step = 64 * static_cast<std::size_t>(flash::kMaxChunk);
  std::size_t shown = 0;
  const Outcome written = client.Write(operation.target, operation.start_address, bytes, [&](std::size_t done) {
    if (done - shown < step && done != bytes.size()) return;
    shown = done;
    progress(done, bytes.size(), false);
  });
  if (!written.ok()) return written;
  if (operation.read_back) {
    std::vector<std::uint8_t> flash_bytes;
    if (Outcome read = client.Read(operation.target, operation.start_address, bytes.size(), flash_bytes); !read.ok()) {
      return read;
    }
    const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), flash_bytes.begin());
    if (mismatch.first != bytes.end()) {
      const auto at = operation.start_address + static_cast<std::uint32_t>(mismatch.first - bytes.begin());
      return {Outcome::Kind::Mismatch, "read-back differs at " + Hex(at) + " of the " + Target_Name(operation.target) +
                                           " flash (" + operation.file.string() + ")"};
    }
    progress(bytes.size(), bytes.size(), true);
  }
  if (operation.go_to_application_after) return client.Go_To_Application(operation.target);
  return {};
}

}  // namespace qm::updater
