// quillmere-cli update --targets: sixteen converters with --jobs 8, each a simulator of its
// own on loopback, against one converter alone (the floor: the same command, the same
// project, workspace and files, one target). Counters: one_ms, sixteen_ms and their ratio
// (target: at most 3).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/converter_sim.h"
#include "support/temp_workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace qm::test;
using Steady = std::chrono::steady_clock;

// Sets both the number of simulators and the number of rows in all.csv. With eight jobs at a time
// the sixteen updates need at least two rounds, so a ratio near 1 is not to be expected.
constexpr int kTargets = 16;

// A workspace with firmware, a project and sixteen simulators on 127.1.0.1 to 127.1.0.16.
struct Site {
  Site() {
    const fs::path master = workspace.Root() / "MASTER";
    fs::create_directories(master);
    Write_Bytes(master / "Sim40516.sim", Random_Bytes(96 * 1024, 1));
    Write_Bytes(master / "Sim40516_ESP32.sim", Random_Bytes(80 * 1024, 2));
    Write_Bytes(master / "web_files_dali.bin", Random_Bytes(40 * 1024, 3));
    fs::copy_file(fs::path(QM_BIN_DIR) / "Ethernet_Update.exe", workspace.Root() / "Ethernet_Update.exe");
    fs::create_directories(workspace.Root() / "PROJECTS" / "Hall" / "bin");
    Write_Sample_Project(workspace.Root() / "PROJECTS" / "Hall");
    // Both streams are local to the constructor, so they are flushed and closed before Run hands
    // either list to the command.
    std::ofstream one(One_Target()), all(All_Targets());
    for (int i = 1; i <= kTargets; ++i) {
      // The simulator's port is fixed, so each one needs a loopback address of its own to listen
      // beside the others.
      const std::string address = "127.1.0." + std::to_string(i);
      const fs::path dir = workspace.Root() / ("sim" + std::to_string(i));
      fs::create_directories(dir);
      // The result is stored unchecked; a null pointer marks a simulator that did not start, and
      // Ready looks for it.
      simulators.push_back(Start_Simulator(dir, address, 0));
      all << "PROJECTS/Hall," << address << ",0,1\n";
      // The single target is also the first row of the batch, so both runs update the same
      // simulator at 127.1.0.1.
      if (i == 1) one << "PROJECTS/Hall," << address << ",0,1\n";
    }
  }

  fs::path One_Target() const { return workspace.Root() / "one.csv"; }
  fs::path All_Targets() const { return workspace.Root() / "all.csv"; }
  bool Ready() const {
    for (const auto& simulator : simulators) {
      if (!simulator) return false;
    }
    return true;
  }

  // Milliseconds of one run of the command over `targets`; -1 when it fails.
  double Run(const fs::path& targets) const {
    // The clock covers the whole process, from its start through collecting its output to its
    // exit.
    const auto start = Steady::now();
    const auto [said, exit_code] =
        Output_And_Exit(Spawn({(fs::path(QM_BIN_DIR) / "quillmere-cli").string(), "update", "--targets",
                               targets.string(), "--workspace", workspace.Root().string(), "--jobs", "8", "--json"},
                              true));
    if (exit_code != 0) return -1;
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  }

  // Declared before the simulators, so that they are destroyed first, while the workspace object
  // holding their folders still exists.
  TempWorkspace workspace;
  std::vector<std::unique_ptr<Simulator>> simulators;
};

void BM_SixteenTargetsAgainstOne(benchmark::State& state) {
  const Site site;
  if (!site.Ready()) {
    state.SkipWithError("a simulator could not listen on its loopback address");
    return;
  }
  double one_total = 0;
  double sixteen_total = 0;
  for (auto _ : state) {
    // Both commands run in every iteration, so the time the library reports is their sum; the
    // separate figures are in the counters.
    const double one = site.Run(site.One_Target());
    const double sixteen = site.Run(site.All_Targets());
    if (one < 0 || sixteen < 0) {
      state.SkipWithError("an update failed (is ICMP permitted for this user?)");
      return;
    }
    one_total += one;
    sixteen_total += sixteen;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["one_ms"] = one_total / runs;
  state.counters["sixteen_ms"] = sixteen_total / runs;
  // A ratio of sums, not a mean of ratios: singles of 100, 100 and 200 ms against batches of 200,
  // 300 and 400 ms give 900 / 400 = 2.25.
  state.counters["ratio"] = sixteen_total / one_total;
}
// Each repetition calls the function anew and so builds a fresh Site outside the timed loop; every
// repetition's counters are reported beside the aggregates.
BENCHMARK(BM_SixteenTargetsAgainstOne)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace

BENCHMARK_MAIN();
