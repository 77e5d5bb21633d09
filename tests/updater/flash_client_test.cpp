// The flash client's waits for replies, on a network of the test's own with a clock of its
// own: a lost first request, a slow link, losses and duplicates, and a device that never
// answers. The times asserted are the simulated clock's, so that a loaded machine changes none.

#include "updater/flash_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "sim/boot_loader.h"
#include "sim/flash_file.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Clock = flash::DatagramLink::Clock;
using Bytes = std::vector<std::uint8_t>;

// What the network does to the datagrams between the client and the boot loader.
struct Faults {
  Clock::duration delay = 100us;  // each way
  std::set<int> lost_requests{};  // by their place among the datagrams the client sends, from 0
  std::set<int> lost_replies{};   // by their place among the boot loader's answers, from 0
  int loss_percent = 0;           // of the datagrams each way
  int duplicate_percent = 0;      // of the datagrams each way that are not lost
};

// A datagram the client sent: when, counted from the first send, and its sequence number.
struct Sent {
  Clock::duration at;
  std::uint32_t sequence;
};

// The network between a client and a simulated boot loader. A datagram the client sends
// reaches the boot loader `delay` later unless it is lost, and the answer comes back `delay`
// after that. Nothing really waits: a receive that finds nothing due before its deadline moves
// the clock on to the deadline.
class SimulatedNetwork final : public flash::DatagramLink {
 public:
  static inline const sockaddr_in kDevice = *flash::Ipv4_Endpoint("127.0.9.2", 2008);
  static inline const sockaddr_in kClient = *flash::Ipv4_Endpoint("127.0.9.1", 40000);

  SimulatedNetwork(const std::filesystem::path& dir, Faults faults) : faults_(std::move(faults)) {
    EXPECT_TRUE(main_.Open(dir / "main.bin"));
    EXPECT_TRUE(esp32_.Open(dir / "esp32.bin"));
  }

  Clock::time_point Now() const override { return now_; }

  bool Send_To(const sockaddr_in&, std::span<const std::uint8_t> bytes) override {
    const std::optional<flash::Packet> request = flash::Decode(bytes);
    sent_.push_back({now_ - start_, request->sequence});
    if (faults_.lost_requests.contains(requests_++) || Chance(faults_.loss_percent)) {
      ++lost_;
      return true;
    }
    for (int copy = Copies(); copy > 0; --copy) Answer(*request, now_ + faults_.delay);
    return true;
  }

  std::optional<Datagram> Receive_Until(Clock::time_point deadline) override {
    if (now_ >= deadline) return std::nullopt;
    if (arriving_.empty() || arriving_.begin()->first > deadline) {
      now_ = deadline;
      return std::nullopt;
    }
    now_ = std::max(now_, arriving_.begin()->first);
    Datagram datagram{std::move(arriving_.begin()->second), kDevice};
    arriving_.erase(arriving_.begin());
    return datagram;
  }

  const std::vector<Sent>& Sent_Datagrams() const { return sent_; }
  Clock::duration Elapsed() const { return now_ - start_; }
  // Requests and answers the network lost.
  std::size_t Lost() const { return lost_; }

  // The flash's bytes at `address`, as the boot loader wrote them.
  Bytes Flash(flash::Target target, std::uint32_t address, std::size_t size) {
    return *(target == flash::Target::Main ? main_ : esp32_).Read(address, size);
  }

 private:
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
  int Copies() { return Chance(faults_.duplicate_percent) ? 2 : 1; }

  // The boot loader answers at once on the request's arrival; the answer travels back.
  void Answer(const flash::Packet& request, Clock::time_point arrival) {
    const flash::Packet reply = loader_.Handle(request, kClient, arrival);
    if (faults_.lost_replies.contains(replies_++) || Chance(faults_.loss_percent)) {
      ++lost_;
      return;
    }
    for (int copy = Copies(); copy > 0; --copy) arriving_.emplace(arrival + faults_.delay, flash::Encode(reply));
  }

  Faults faults_;
  sim::FlashFile main_, esp32_;
  sim::BootLoader loader_{main_, esp32_, [](const std::string&) {}};
  std::mt19937 random_{1};
  const Clock::time_point start_ = Clock::time_point{} + 1h;
  Clock::time_point now_ = start_;
  std::multimap<Clock::time_point, Bytes> arriving_;  // in order of arrival, equal times as sent
  std::vector<Sent> sent_;
  int requests_ = 0;
  int replies_ = 0;
  std::size_t lost_ = 0;
};

Bytes Random_Bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Firmware, configuration and ESP32 firmware of odd sizes, each read back and left to the
// application, as an update writes them.
std::vector<updater::FlashOperation> Update_Operations() {
  return {{flash::Target::Main, "firmware.sim", 0x8000, true, true, Random_Bytes(24 * 1024 + 123, 1)},
          {flash::Target::Main, "bank.bin", 0x66000, true, true, Random_Bytes(10496, 2)},
          {flash::Target::Esp32, "esp32.sim", 0x110000, true, true, Random_Bytes(12 * 1024 + 7, 3)}};
}

// Runs the operations in order through `network` with the default rules; the first failure ends it.
updater::Outcome Run_Update(SimulatedNetwork& network, const std::vector<updater::FlashOperation>& operations) {
  updater::FlashClient client(network, SimulatedNetwork::kDevice, 7, {});
  for (const updater::FlashOperation& operation : operations) {
    const updater::Outcome outcome = updater::Run_Operation(client, operation, [](std::size_t, std::size_t, bool) {});
    if (!outcome.ok()) return outcome;
  }
  return {};
}

// When each copy of the run's first request (sequence 1) was sent.
std::vector<Clock::duration> First_Request_Sends(const SimulatedNetwork& network) {
  std::vector<Clock::duration> sends;
  for (const Sent& sent : network.Sent_Datagrams()) {
    if (sent.sequence == 1) sends.push_back(sent.at);
  }
  return sends;
}

// Datagrams the client sent beyond one for each request.
std::size_t Resends(const SimulatedNetwork& network) {
  std::set<std::uint32_t> requests;
  for (const Sent& sent : network.Sent_Datagrams()) requests.insert(sent.sequence);
  return network.Sent_Datagrams().size() - requests.size();
}

std::string Flash_Faults(SimulatedNetwork& network, const std::vector<updater::FlashOperation>& operations) {
  std::string faults;
  for (const updater::FlashOperation& operation : operations) {
    if (network.Flash(operation.target, operation.start_address, operation.bytes.size()) != operation.bytes) {
      faults += operation.file.string() + " differs in the flash; ";
    }
  }
  return faults;
}

TEST(FirstReplyWait, TheFirstRequestIsResentAfterAShortWaitDoubledAtEachLoss) {
  const struct {
    const char* name;
    Faults faults;
    std::vector<Clock::duration> sends;  // of the first request
  } cases[] = {
      {"nothing lost", {}, {0ms}},
      {"the first request lost", {.lost_requests = {0}}, {0ms, 5ms}},
      {"the first request lost twice", {.lost_requests = {0, 1}}, {0ms, 5ms, 15ms}},
      {"the first reply lost", {.lost_replies = {0}}, {0ms, 5ms}},
      // Answered after 300 ms: the wait doubles up to a 32nd of the silence limit (156 ms).
      {"150 ms each way", {.delay = 150ms}, {0ms, 5ms, 15ms, 35ms, 75ms, 155ms}},
  };
  for (const auto& c : cases) {
    test::TempWorkspace workspace;
    SimulatedNetwork network(workspace.Root(), c.faults);
    const auto operations = Update_Operations();
    const updater::Outcome outcome = Run_Update(network, operations);
    EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome.message;
    EXPECT_EQ(First_Request_Sends(network), c.sends) << c.name;
  }
}

// Until a request is answered at its first try, the wait backed off for the first request is
// kept for the requests after, and backed off further: a slow link resends the first request
// and a window or two, not every request of the update. Every other resend answers a loss.
TEST(FirstReplyWait, EveryUpdateCompletesAndResendsLittleMoreThanWasLost) {
  constexpr std::size_t kWindow = sim::BootLoader::kWindow;
  const struct {
    const char* name;
    Faults faults;
    std::size_t unneeded;  // the most resends beyond one for each lost datagram
  } cases[] = {
      {"nothing lost", {}, 0},
      {"the first request lost", {.lost_requests = {0}}, 0},
      {"the first reply lost", {.lost_replies = {0}}, 0},
      // The first request five times more, then the first window once: its wait doubled to
      // 312 ms, so that the requests after are answered at their first try.
      {"150 ms each way", {.delay = 150ms}, 5 + kWindow},
      // Nine for the first request, the first window twice and the next nine requests once,
      // while the wait doubles to 1 s.
      {"400 ms each way", {.delay = 400ms}, 9 + 2 * kWindow + 9},
      {"5 % lost each way", {.loss_percent = 5}, 0},
      {"5 % lost and 10 % doubled each way", {.loss_percent = 5, .duplicate_percent = 10}, 0},
      {"150 ms and 5 % lost each way", {.delay = 150ms, .loss_percent = 5}, 5 + kWindow},
  };
  for (const auto& c : cases) {
    test::TempWorkspace workspace;
    SimulatedNetwork network(workspace.Root(), c.faults);
    const auto operations = Update_Operations();
    const updater::Outcome outcome = Run_Update(network, operations);
    EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome.message;
    EXPECT_EQ(Flash_Faults(network, operations), "") << c.name;
    EXPECT_LE(Resends(network), network.Lost() + c.unneeded) << c.name << ": " << network.Lost() << " lost";
  }
}

// The short first wait takes nothing from the patience: a device that never answers is tried at
// least 32 times and given up at the silence limit, as before.
TEST(FirstReplyWait, ADeviceThatNeverAnswersIsTriedAsLongAndAsOftenAsBefore) {
  test::TempWorkspace workspace;
  SimulatedNetwork network(workspace.Root(), {.loss_percent = 100});
  const updater::Outcome outcome = Run_Update(network, Update_Operations());
  EXPECT_EQ(outcome.kind, updater::Outcome::Kind::NoAnswer);
  EXPECT_EQ(network.Elapsed(), updater::RetryRules{}.silence_limit);
  EXPECT_GE(First_Request_Sends(network).size(), 32u);
}

}  // namespace
}  // namespace qm
