// One MiB written into the simulated converter over loopback UDP by the updater's flash
// client: without loss, with 5% of the datagrams lost each way, and as the floor the same
// datagrams streamed one way over loopback UDP with nothing answered. All three run in one
// program, side by side; the ratios to report are lossy / loss-free and loss-free / stream.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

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
  if (!device.Listening() || socket.Open(*flash::Ipv4_Endpoint("127.0.0.1", 0))) {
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
  if (receiver.Open(*flash::Ipv4_Endpoint("127.0.0.1", 0)) || sender.Open(*flash::Ipv4_Endpoint("127.0.0.1", 0))) {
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

BENCHMARK(BM_Stream_1MiB_Udp)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Update_1MiB_NoLoss)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Update_1MiB_FivePercentLoss)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
