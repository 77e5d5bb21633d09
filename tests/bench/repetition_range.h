#pragma once

// The fastest and the slowest repetition beside the aggregates Google Benchmark reports
// (mean, median, ...), so that a run's medians are given with their range:
//   BENCHMARK(BM_Something)->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace qm::bench {

inline void Add_Range(benchmark::internal::Benchmark* benchmark) {
  benchmark->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  benchmark->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace qm::bench
