// The update path under a hostile or bad network, each scenario in a network namespace of
// its own: forged answers from a process that does not see the requests, a junk flood, writes
// of another sender into the boot loader, and a relay that loses, doubles and reorders.

#include <gtest/gtest.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "support/datagram_relay.h"
#include "support/network_namespace.h"
#include "support/simulated_device.h"
#include "support/temp_workspace.h"
#include "updater/update_run.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint16_t kBootPort = 2008;

sockaddr_in Endpoint(const char* address, std::uint16_t port) { return *flash::Ipv4_Endpoint(address, port); }

class NoReport final : public updater::UpdateReport {
 public:
  void Operation_Started(std::size_t, const updater::FlashOperation&) override {}
  void Operation_Progress(std::size_t, std::size_t, std::size_t, bool) override {}
};

Bytes Random_Bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// One read of the whole file: the flash files are 8 MiB each.
Bytes Read_Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(fs::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

using Device = test::SimulatedDevice;

// Firmware, configuration and ESP32 firmware of odd sizes, all read back, as an update writes them.
updater::UpdatePlan Plan_For(const fs::path& dir, const char* device, std::size_t scale = 1) {
  updater::UpdatePlan plan;
  plan.device_address = device;
  plan.boot_port = kBootPort;
  const struct {
    flash::Target target;
    const char* name;
    std::uint32_t start;
    std::size_t size;
  } files[] = {{flash::Target::Main, "firmware.sim", 0x8000, 24 * 1024 * scale + 123},
               {flash::Target::Main, "bank.bin", 0x66000, 10496},
               {flash::Target::Esp32, "esp32.sim", 0x110000, 12 * 1024 * scale + 7}};
  unsigned seed = 1;
  for (const auto& file : files) {
    const Bytes bytes = Random_Bytes(file.size, seed++);
    std::ofstream(dir / file.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    plan.operations.push_back({file.target, dir / file.name, file.start, true, true, bytes});
  }
  return plan;
}

// "" when each flash file holds exactly erased flash with the plan's files at their addresses.
std::string Flash_Faults(const updater::UpdatePlan& plan, const Device& device) {
  std::string faults;
  for (const auto target : {flash::Target::Main, flash::Target::Esp32}) {
    Bytes expected(kFlashSize, 0xFF);
    for (const updater::FlashOperation& operation : plan.operations) {
      if (operation.target != target) continue;
      const Bytes file = Read_Bytes(operation.file);
      std::copy(file.begin(), file.end(), expected.begin() + operation.start_address);
    }
    if (Read_Bytes(target == flash::Target::Main ? device.main_path : device.esp32_path) != expected) {
      faults += target == flash::Target::Main ? "main flash differs; " : "ESP32 flash differs; ";
    }
  }
  return faults;
}

// Ports of the UDP sockets bound to every address, as /proc/net/udp shows them to anyone:
// how a process on the machine finds the updater without seeing any of its datagrams.
std::vector<std::uint16_t> Wildcard_Udp_Ports() {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);
  std::vector<std::uint16_t> ports;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    if (local.starts_with("00000000:"))
      ports.push_back(static_cast<std::uint16_t>(std::stoul(local.substr(9), nullptr, 16)));
  }
  return ports;
}

// Sends UDP datagrams with a forged source address and port through a raw socket: the
// forger's datagrams look as if they came from the device.
class SpoofingSender {
 public:
  SpoofingSender(const char* source, std::uint16_t source_port) : source_port_(source_port) {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
    const sockaddr_in from = Endpoint(source, 0);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~SpoofingSender() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Opened() const { return fd_ >= 0; }

  void Send(std::uint16_t port, const Bytes& payload) {
    Bytes datagram(sizeof(udphdr));
    udphdr header{};
    header.source = htons(source_port_);
    header.dest = htons(port);
    header.len = htons(static_cast<std::uint16_t>(sizeof header + payload.size()));
    std::memcpy(datagram.data(), &header, sizeof header);  // checksum 0: none, as IPv4 allows
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    const sockaddr_in to = Endpoint("127.0.0.1", 0);
    ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_ = -1;
  std::uint16_t source_port_;
};

// Replies of every type for the sequence numbers an updater uses first, under guessed sessions.
std::vector<Bytes> Counted_Forged_Replies(std::mt19937_64& random) {
  std::vector<Bytes> replies;
  for (std::uint32_t sequence = 1; sequence <= 48; ++sequence) {
    for (const flash::Type type :
         {flash::Type::EnterBootLoader, flash::Type::Write, flash::Type::Read, flash::Type::GoToApplication}) {
      flash::Packet reply;
      reply.type = static_cast<std::uint8_t>(type) | flash::kReplyBit;
      reply.sequence = sequence;
      reply.session = random();
      reply.window = 16;
      reply.length = flash::kMaxChunk;
      if (type == flash::Type::Read) reply.data.assign(flash::kMaxChunk, 0xFF);
      replies.push_back(flash::Encode(reply));
    }
  }
  return replies;
}

// A process running `body` until it is killed.
class Process {
 public:
  explicit Process(const std::function<void()>& body) {
    pid_ = ::fork();
    if (pid_ == 0) {
      body();
      ::_exit(0);
    }
  }
  ~Process() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A forger that answers for the device from its address and port, counting sequence
// numbers and guessing sessions, to every updater socket it finds; it never sees a request.
void Forge_Answers(const char* device) {
  SpoofingSender sender(device, kBootPort);
  std::mt19937_64 random(5);
  while (true) {
    for (const std::uint16_t port : Wildcard_Udp_Ports()) {
      for (const Bytes& reply : Counted_Forged_Replies(random)) sender.Send(port, reply);
    }
    ::usleep(1000);
  }
}

// Junk of every length and forged replies from the device's address and port to the
// updater, and writes of another session into the device, every millisecond.
void Flood(const char* device) {
  SpoofingSender sender(device, kBootPort);
  flash::UdpSocket writer;
  writer.Open(Endpoint("127.0.0.7", 0));
  std::mt19937_64 random(9);
  while (true) {
    for (const std::uint16_t port : Wildcard_Udp_Ports()) {
      for (int i = 0; i < 8; ++i) sender.Send(port, Random_Bytes(random() % (flash::kMaxDatagram + 64), random()));
      for (const Bytes& reply : Counted_Forged_Replies(random)) sender.Send(port, reply);
    }
    flash::Packet write;
    write.type = static_cast<std::uint8_t>(flash::Type::Write);
    write.address = 0x500000;
    write.length = 16;
    write.data.assign(16, 0x00);
    write.session = random();
    writer.Send_To(Endpoint(device, kBootPort), flash::Encode(write));
    ::usleep(1000);
  }
}

// Quick retry rules for a device that never answers: the outcome, not the patience, is tested.
updater::RetryRules Impatient() {
  updater::RetryRules rules;
  rules.first_wait = std::chrono::milliseconds(5);
  rules.max_wait = std::chrono::milliseconds(20);
  rules.silence_limit = std::chrono::milliseconds(300);
  return rules;
}

// Runs the scenario (a lambda returning its faults) in a namespace; skips where none is permitted.
#define QM_RUN_IN_NAMESPACE(...)                                                                      \
  do {                                                                                                \
    const std::optional<std::string> faults = test::Run_In_Network_Namespace(__VA_ARGS__);            \
    if (!faults) GTEST_SKIP() << "this system permits no private network namespace with raw sockets"; \
    EXPECT_EQ(*faults, "");                                                                           \
  } while (false)

TEST(HostileNetwork, ForgedAnswersForAnAbsentDeviceNeverMakeASuccess) {
  QM_RUN_IN_NAMESPACE([] {
    test::TempWorkspace workspace;
    const updater::UpdatePlan plan = Plan_For(workspace.Root(), "127.0.0.9");
    // The forged source reaches a plain socket as the device's own would.
    flash::UdpSocket probe;
    probe.Open(Endpoint("127.0.0.1", 0));
    SpoofingSender sender("127.0.0.9", kBootPort);
    if (!sender.Opened()) return std::string("no raw socket bound to the device's address");
    sender.Send(ntohs(probe.Local_Endpoint()->sin_port), {1, 2, 3});
    const auto forged = probe.Receive(1000);
    if (!forged || !flash::Same_Endpoint(forged->from, Endpoint("127.0.0.9", kBootPort))) {
      return std::string("the forged datagram did not arrive as the device's");
    }

    const Process forger([] { Forge_Answers("127.0.0.9"); });
    NoReport report;
    const updater::UpdateResult result = updater::Run_Plan(plan, report, Impatient());
    if (result.exit_code != updater::kNoAnswer) {
      return "exit " + std::to_string(result.exit_code) + ": " + result.message;
    }
    return std::string();
  });
}

TEST(HostileNetwork, AJunkFloodStopsNoResendAndOtherSendersWriteNothing) {
  QM_RUN_IN_NAMESPACE([] {
    test::TempWorkspace workspace;
    const updater::UpdatePlan plan = Plan_For(workspace.Root(), "127.0.0.2");
    const Process flooder([] { Flood("127.0.0.2"); });
    // The device loses a fifth of the datagrams, so that the update needs its resends.
    const Device device(workspace.Root(), Endpoint("127.0.0.2", kBootPort), 20);
    if (!device.Listening()) return std::string("no device");
    NoReport report;
    const updater::UpdateResult result = updater::Run_Plan(plan, report);
    if (result.exit_code != updater::kUpdated)
      return "exit " + std::to_string(result.exit_code) + ": " + result.message;
    return Flash_Faults(plan, device);
  });
}

TEST(HostileNetwork, EveryExitZeroOfALossyLinkLeavesTheExactFlash) {
  QM_RUN_IN_NAMESPACE([] {
    const struct {
      test::RelayFaults faults;
      bool must_complete;
    } cases[] = {
        {{0, 0, 0, 1}, true},  {{5, 0, 0, 2}, true},  {{30, 0, 0, 3}, true},   {{50, 0, 0, 4}, false},
        {{5, 20, 0, 5}, true}, {{5, 0, 20, 6}, true}, {{10, 10, 10, 7}, true},
    };
    std::string faults;
    for (const auto& c : cases) {
      test::TempWorkspace workspace;
      const updater::UpdatePlan plan = Plan_For(workspace.Root(), "127.0.0.2");
      const Device device(workspace.Root(), Endpoint("127.0.0.3", kBootPort));
      const test::DatagramRelay relay(Endpoint("127.0.0.2", kBootPort), Endpoint("127.0.0.3", kBootPort), c.faults);
      if (!device.Listening() || !relay.Opened()) return std::string("no device or relay");
      NoReport report;
      const updater::UpdateResult result = updater::Run_Plan(plan, report);
      const std::string what = "loss " + std::to_string(c.faults.loss_percent) + "% duplicates " +
                               std::to_string(c.faults.duplicate_percent) + "% reordered " +
                               std::to_string(c.faults.reorder_percent) + "%: ";
      if (result.exit_code == updater::kUpdated) {
        if (const std::string differs = Flash_Faults(plan, device); !differs.empty()) faults += what + differs;
      } else if (c.must_complete || result.exit_code != updater::kNoAnswer) {
        faults += what + "exit " + std::to_string(result.exit_code) + " " + result.message + "; ";
      }
    }
    return faults;
  });
}

// A link of 300 ms round trip, through a relay that holds every datagram 150 ms each way: the
// update ends well, and the wait backed off from the short first one is kept until a request is
// answered at its first try, so that the first write does not resend every request again and
// again. (A wait that stayed short would send every request four times or more; a loaded machine
// that delays the relay's own timing adds a few resends, so the bound is twice the requests.)
TEST(HostileNetwork, ASlowLinkIsWaitedForWithoutResendingEveryRequest) {
  QM_RUN_IN_NAMESPACE([] {
    test::TempWorkspace workspace;
    const updater::UpdatePlan plan = Plan_For(workspace.Root(), "127.0.0.2");
    const Device device(workspace.Root(), Endpoint("127.0.0.3", kBootPort));
    const test::DatagramRelay relay(Endpoint("127.0.0.2", kBootPort), Endpoint("127.0.0.3", kBootPort),
                                    {.delay = std::chrono::milliseconds(150)});
    if (!device.Listening() || !relay.Opened()) return std::string("no device or relay");
    NoReport report;
    const updater::UpdateResult result = updater::Run_Plan(plan, report);
    if (result.exit_code != updater::kUpdated) return "exit " + std::to_string(result.exit_code) + ": " + result.message;
    std::printf("150 ms each way: %d datagrams sent for %d requests\n", relay.Sent(), relay.Sent_Different());
    std::fflush(stdout);
    if (relay.Sent() > 2 * relay.Sent_Different()) {
      return std::to_string(relay.Sent()) + " datagrams sent for " + std::to_string(relay.Sent_Different()) +
             " requests";
    }
    return Flash_Faults(plan, device);
  });
}

// At half the datagrams lost each way a request is answered at its first try one time in four;
// updates of 1 MiB (written and read back) still end well: at least 9 of 10, each well within
// the 150 s the configurator waits for the updater. The ten run side by side, each through a
// relay of its own to a device of its own.
TEST(HostileNetwork, HalfTheDatagramsLostEachWayNineOfTenUpdatesOfAMebibyteSucceed) {
  QM_RUN_IN_NAMESPACE([] {
    constexpr int kUpdates = 10;
    struct Run {
      test::TempWorkspace workspace;
      updater::UpdatePlan plan;
      std::unique_ptr<Device> device;
      std::unique_ptr<test::DatagramRelay> relay;
      updater::UpdateResult result;
      double seconds = 0;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (int i = 0; i < kUpdates; ++i) {
      auto run = std::make_unique<Run>();
      const std::string front = "127.0.1." + std::to_string(i + 1);
      const std::string back = "127.0.2." + std::to_string(i + 1);
      run->plan = Plan_For(run->workspace.Root(), front.c_str(), 29);  // 1 054 KiB in all
      run->device = std::make_unique<Device>(run->workspace.Root(), Endpoint(back.c_str(), kBootPort));
      run->relay = std::make_unique<test::DatagramRelay>(Endpoint(front.c_str(), kBootPort),
                                                         Endpoint(back.c_str(), kBootPort),
                                                         test::RelayFaults{50, 0, 0, static_cast<unsigned>(i + 1)});
      if (!run->device->Listening() || !run->relay->Opened()) return std::string("no device or relay");
      runs.push_back(std::move(run));
    }
    std::vector<std::thread> threads;
    for (auto& run : runs) {
      threads.emplace_back([&run] {
        NoReport report;
        const auto started = std::chrono::steady_clock::now();
        run->result = updater::Run_Plan(run->plan, report);
        run->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::string faults;
    int succeeded = 0;
    std::string figures = "50 % loss each way, 1 MiB read back:";
    for (const auto& run : runs) {
      figures += " " + std::to_string(run->result.exit_code) + "/" + std::to_string(run->seconds).substr(0, 5) + "s";
      if (run->seconds > 150) faults += "an update took " + std::to_string(run->seconds) + " s; ";
      if (run->result.exit_code == updater::kUpdated) {
        ++succeeded;
        faults += Flash_Faults(run->plan, *run->device);
      } else if (run->result.exit_code != updater::kNoAnswer) {
        faults += "exit " + std::to_string(run->result.exit_code) + " " + run->result.message + "; ";
      }
    }
    std::printf("%s (exit code/time); %d of %d succeeded\n", figures.c_str(), succeeded, kUpdates);
    std::fflush(stdout);
    if (succeeded < 9) faults += std::to_string(succeeded) + " of 10 updates succeeded; ";
    return faults;
  });
}

// A flat-out flood of datagrams at the updater's port from an ordinary socket (no privilege
// needed) while the device answers nothing: the updater gives up after the silence limit of
// 5 s, within 10 %, however fast the flood comes (each deadline is looked at before a waiting
// datagram is taken).
TEST(HostileNetwork, AFloodFromAnUnprivilegedProcessKeepsTheSilenceLimit) {
  QM_RUN_IN_NAMESPACE([] {
    test::TempWorkspace workspace;
    const updater::UpdatePlan plan = Plan_For(workspace.Root(), "127.0.0.9");
    const Process flooder([] {
      flash::UdpSocket socket;
      socket.Open(Endpoint("127.0.0.8", 0));
      const Bytes junk(64, 0x51);
      while (true) {
        for (const std::uint16_t port : Wildcard_Udp_Ports()) {
          for (int i = 0; i < 2000; ++i) socket.Send_To(Endpoint("127.0.0.1", port), junk);
        }
      }
    });
    if (!flooder.Started()) return std::string("no flooder");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    NoReport report;
    const auto started = std::chrono::steady_clock::now();
    const updater::UpdateResult result = updater::Run_Plan(plan, report);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("flat-out flood, silent device: exit %d after %.2f s (limit 5 s)\n", result.exit_code, seconds);
    std::fflush(stdout);
    if (result.exit_code != updater::kNoAnswer) return "exit " + std::to_string(result.exit_code) + ": " + result.message;
    if (seconds < 4.5 || seconds > 5.5) return "given up after " + std::to_string(seconds) + " s";
    return std::string();
  });
}

}  // namespace
}  // namespace qm
