// One MiB written into the simulated converter over loopback UDP: by the updater's flash
// client in this process, and by the whole `quillmere-cli update` (check, compile, ICMP
// check, update description, the stand-in updater's process) against the simulator's
// process; each without loss and with 5% of the datagrams lost each way. The floor: the
// same datagrams streamed one way over loopback UDP with nothing answered. All run in one
// program, side by side; the ratios to report are each update's median over the stream's.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "bench/repetition_range.h"
#include "support/converter_sim.h"

#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "support/simulated_device.h"
#include "support/temp_workspace.h"
#include "updater/flash_client.h"

namespace {

namespace fs = std::filesystem;
using namespace qm;
constexpr std::size_t kTransferSize = 1u << 20;

std::vector<std::uint8_t> Random_Bytes(std::size_t size) {
  std::mt19937 random(3);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

void Update_One_MiB(benchmark::State& state, int drop_percent) {
  const std::vector<std::uint8_t> bytes = Random_Bytes(kTransferSize);
  const test::TempWorkspace workspace;
  const test::SimulatedDevice device(workspace.Root(), *flash::Ipv4_Endpoint("127.0.0.1", 0), drop_percent);
  flash::UdpSocket socket;
  if (!device.Listening() || !socket.Open(*flash::Ipv4_Endpoint("127.0.0.1", 0))) {
    state.SkipWithError("no loopback UDP");
    return;
  }
  updater::FlashClient client(socket, device.Endpoint(), *flash::New_Session(), {});
  for (auto _ : state) {
    const bool done = client.Enter_Boot_Loader(flash::Target::Main).ok() &&
                      client.Write(flash::Target::Main, 0x8000, bytes, [](std::size_t) {}).ok() &&
                      client.Go_To_Application(flash::Target::Main).ok();
    if (!done) state.SkipWithError("the update failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTransferSize));
}

void BM_Update_1MiB_NoLoss(benchmark::State& state) { Update_One_MiB(state, 0); }
void BM_Update_1MiB_FivePercentLoss(benchmark::State& state) { Update_One_MiB(state, 5); }

// The whole command line update of 1 MiB of firmware (two files of 512 KiB, no read-back)
// into a simulator process that drops `drop_percent` of the datagrams each way, on a
// loopback address of its own (the simulator's port is fixed, so 127.0.0.1's may be taken).
void Update_Process_One_MiB(benchmark::State& state, int drop_percent) {
  const test::TempWorkspace workspace;
  const fs::path root = workspace.Root();
  fs::create_directories(root / "MASTER");
  test::Write_Bytes(root / "MASTER" / "Sim40516.sim", test::Random_Bytes(kTransferSize / 2, 1));
  test::Write_Bytes(root / "MASTER" / "Sim40516_ESP32.sim", test::Random_Bytes(kTransferSize / 2, 2));
  test::Write_Bytes(root / "MASTER" / "web_files_dali.bin", test::Random_Bytes(1024, 3));
  fs::copy_file(fs::path(QM_BIN_DIR) / "Ethernet_Update.exe", root / "Ethernet_Update.exe");
  const fs::path project = root / "PROJECTS" / "Hall";
  fs::create_directories(project / "bin");
  test::Write_Sample_Project(project);
  fs::create_directories(root / "sim");
  const std::string address = "127.0.9.1";
  const auto simulator = test::Start_Simulator(root / "sim", address, drop_percent);
  if (!simulator) {
    state.SkipWithError("the simulator could not listen on its loopback address");
    return;
  }
  const std::vector<std::string> command{(fs::path(QM_BIN_DIR) / "quillmere-cli").string(),
                                         "update",
                                         project.string(),
                                         "--ip",
                                         address,
                                         "--option",
                                         "1",
                                         "--read-back",
                                         "0",
                                         "--workspace",
                                         root.string()};
  for (auto _ : state) {
    const auto [said, exit_code] = test::Output_And_Exit(test::Spawn(command, true));
    if (exit_code != 0) {
      state.SkipWithError(("the update failed (is ICMP permitted for this user?): " + said).c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTransferSize));
}

void BM_Update_Process_1MiB_NoLoss(benchmark::State& state) { Update_Process_One_MiB(state, 0); }
void BM_Update_Process_1MiB_FivePercentLoss(benchmark::State& state) { Update_Process_One_MiB(state, 5); }

// The floor: the same write datagrams sent one way and received, nothing answered or written.
// The sender keeps at most a window of datagrams ahead of the receiver, so that none is lost
// in the socket's queue.
void BM_Stream_1MiB_Udp(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Random_Bytes(kTransferSize);
  std::vector<std::vector<std::uint8_t>> datagrams;
  for (std::size_t offset = 0; offset < bytes.size(); offset += flash::kMaxChunk) {
    flash::Packet write;
    write.type = static_cast<std::uint8_t>(flash::Type::Write);
    write.address = static_cast<std::uint32_t>(0x8000 + offset);
    write.length = flash::kMaxChunk;
    write.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(offset + flash::kMaxChunk));
    datagrams.push_back(flash::Encode(write));
  }
  flash::UdpSocket receiver, sender;
  if (!receiver.Open(*flash::Ipv4_Endpoint("127.0.0.1", 0)) || !sender.Open(*flash::Ipv4_Endpoint("127.0.0.1", 0))) {
    state.SkipWithError("no loopback UDP");
    return;
  }
  const sockaddr_in to = *receiver.Local_Endpoint();
  for (auto _ : state) {
    std::atomic<std::size_t> received{0};
    std::thread sending([&] {
      for (std::size_t i = 0; i < datagrams.size(); ++i) {
        while (i - received.load() >= 32) std::this_thread::yield();
        sender.Send_To(to, datagrams[i]);
      }
    });
    while (received < datagrams.size()) {
      if (receiver.Receive(1000)) ++received;
    }
    sending.join();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTransferSize));
}

BENCHMARK(BM_Stream_1MiB_Udp)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);
BENCHMARK(BM_Update_1MiB_NoLoss)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);
BENCHMARK(BM_Update_1MiB_FivePercentLoss)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);
BENCHMARK(BM_Update_Process_1MiB_NoLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);
BENCHMARK(BM_Update_Process_1MiB_FivePercentLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

}  // namespace

BENCHMARK_MAIN();
