// Start-up of quillmere, from the start of the process to its main window shown,
// against a bare Qt window program; both run offscreen as child processes.
//
// Each program installs its SIGTERM handler first thing and reads the signal in its
// event loop, so the harness sends SIGTERM as soon as /proc shows the handler: the
// program then comes up, shows its window, closes it the normal way (quillmere
// saves its settings) and exits. The time from spawn to exit and the child's peak
// resident memory are measured; the counters give both ratios of one run, against the
// bare window and against the bare window with one label (the font set-up that any
// window with text needs is then on both sides).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunFigures {
  double seconds = 0;
  long max_rss_kb = 0;
};

// Whether the process has a handler of its own for SIGTERM (the SigCgt mask of /proc).
bool Catches_Sigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1u;
    }
  }
  return false;
}

RunFigures Run_Until_Shown(const fs::path& program, const char* argument = nullptr) {
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument), nullptr};
  const auto start = std::chrono::steady_clock::now();
  // The programs' own messages (Qt's notes on the offscreen platform) are not wanted here.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) throw std::runtime_error("cannot start " + path);
  while (!Catches_Sigterm(pid)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(path + " did not end normally");
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// A private workspace: quillmere creates its folders and settings beside itself.
fs::path Copy_Into(const fs::path& folder, const fs::path& program) {
  fs::create_directories(folder);
  const fs::path copy = folder / program.filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  return copy;
}

void BM_Startup_Against_Bare_Window(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path workspace = fs::temp_directory_path() / ("qm_startup_bench_" + std::to_string(getpid()));
  const fs::path quillmere = Copy_Into(workspace, QM_QUILLMERE_PROGRAM);
  const fs::path bare = Copy_Into(workspace / "bare", QM_BARE_PROGRAM);
  Run_Until_Shown(quillmere);  // first start: creates the workspace folders and settings
  Run_Until_Shown(bare);

  // Sums of the times and maxima of the peak memory, per program.
  struct Totals {
    double seconds = 0;
    long max_rss_kb = 0;
    void Add(const RunFigures& run) {
      seconds += run.seconds;
      max_rss_kb = std::max(max_rss_kb, run.max_rss_kb);
    }
  };
  Totals quillmere_totals;
  Totals bare_totals;
  Totals bare_text_totals;
  for (auto _ : state) {
    bare_totals.Add(Run_Until_Shown(bare));
    bare_text_totals.Add(Run_Until_Shown(bare, "Step 1"));
    const RunFigures quillmere_run = Run_Until_Shown(quillmere);
    quillmere_totals.Add(quillmere_run);
    state.SetIterationTime(quillmere_run.seconds);
  }
  const double runs = static_cast<double>(state.iterations());
  const auto report = [&](const std::string& name, const Totals& totals) {
    state.counters[name + "_ms"] = 1000 * totals.seconds / runs;
    state.counters[name + "_rss_kb"] = static_cast<double>(totals.max_rss_kb);
  };
  report("quillmere", quillmere_totals);
  report("bare", bare_totals);
  report("bare_text", bare_text_totals);
  state.counters["time_ratio"] = quillmere_totals.seconds / bare_totals.seconds;
  state.counters["rss_ratio"] =
      static_cast<double>(quillmere_totals.max_rss_kb) / static_cast<double>(bare_totals.max_rss_kb);
  state.counters["time_ratio_text"] = quillmere_totals.seconds / bare_text_totals.seconds;
  state.counters["rss_ratio_text"] =
      static_cast<double>(quillmere_totals.max_rss_kb) / static_cast<double>(bare_text_totals.max_rss_kb);
  fs::remove_all(workspace);
}

BENCHMARK(BM_Startup_Against_Bare_Window)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
