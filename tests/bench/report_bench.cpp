// The commissioning report of a full project (64 devices, 256 rules, 250 function rules)
// as HTML (target: under 200 ms), against reading and checking the same project alone.
#include <benchmark/benchmark.h>

#include "bench/report_bench_project.h"

#include "core/check/project_check.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"

namespace qm::report {
namespace {

// Files read, compiled and checked, handover details and history looked up: everything
// the report reads, as Report_Of_Project reads it.
void BM_Read_And_Check_Project(benchmark::State& state) {
  const test::ReportBenchProject& project = test::Report_Bench_Project();
  if (!project.ok) state.SkipWithError("cannot write the project");
  for (auto _ : state) {
    const Result<ProjectContent> content = Load_Project(project.Dir());
    if (!content) state.SkipWithError("cannot read the project");
    const Result<HandoverFields> fields = Read_Handover_Fields(project.Dir());
    if (!fields) state.SkipWithError("cannot read the handover details");
    const check::ProjectCheck checked = check::Check_Project(image::Project_Files_In(project.Dir()), project.strings);
    const Result<UpdateHistory> history = Read_Update_History(project.Dir());
    if (!history) state.SkipWithError("cannot read the history");
    benchmark::DoNotOptimize(checked.problems.data());
  }
}
BENCHMARK(BM_Read_And_Check_Project)->Unit(benchmark::kMillisecond);

void BM_Report_Html(benchmark::State& state) {
  const test::ReportBenchProject& project = test::Report_Bench_Project();
  for (auto _ : state) {
    const Result<ReportDocument> document = Report_Of_Project(project.Dir(), project.strings, "2026-12-21");
    if (!document) state.SkipWithError("no report");
    const std::string html = Render_Html(*document);
    benchmark::DoNotOptimize(html.data());
  }
}
BENCHMARK(BM_Report_Html)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::report

BENCHMARK_MAIN();
