// The project check of a full project (64 devices, 250 function rules, 256 rules,
// every communication value) against its compile from the same files, side by side:
// the check reads the three files as the windows do and runs every check, the compile
// reads them as the compiler does and builds the images. The check should cost at
// most half as much again as the compile.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/full_project.h"
#include "core/check/project_check.h"
#include "core/i18n/language_file.h"

namespace {

using qm::bench::Project;

const qm::UiStrings& English() {
  static const qm::UiStrings strings = [] {
    qm::UiStrings built;
    qm::Init_Lang_Table(built);
    return built;
  }();
  return strings;
}

void Check_Once(benchmark::State& state) {
  const qm::check::ProjectCheck result = qm::check::Check_Project(Project().Files(), English());
  if (result.unreadable) state.SkipWithError("the project cannot be read");
  benchmark::DoNotOptimize(result.problems.data());
}

void Compile_Once(benchmark::State& state) {
  const qm::Result<qm::image::BankImages> images = qm::image::Compile_Configuration(Project().Files());
  if (!images) state.SkipWithError("compile failed");
  benchmark::DoNotOptimize(images);
}

void BM_Check_Project(benchmark::State& state) {
  for (auto _ : state) Check_Once(state);
  // The project compiles (no errors); its generated contents give warnings.
  const qm::check::ProjectCheck result = qm::check::Check_Project(Project().Files(), English());
  state.counters["problems"] = static_cast<double>(result.problems.size());
  state.counters["errors"] = result.Has_Errors() ? 1 : 0;
}
BENCHMARK(BM_Check_Project)->Unit(benchmark::kMicrosecond);

void BM_Compile_Configuration(benchmark::State& state) {
  for (auto _ : state) Compile_Once(state);
}
BENCHMARK(BM_Compile_Configuration)->Unit(benchmark::kMicrosecond);

// Both in every iteration, each timed on its own: `check_over_compile` is the ratio
// of their sums over the run, the figure the check is held to.
void BM_Check_Against_Compile(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration check{}, compile{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Check_Once(state);
    const Clock::time_point middle = Clock::now();
    Compile_Once(state);
    check += middle - start;
    compile += Clock::now() - middle;
  }
  state.counters["check_over_compile"] =
      std::chrono::duration<double>(check).count() / std::chrono::duration<double>(compile).count();
}
BENCHMARK(BM_Check_Against_Compile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
