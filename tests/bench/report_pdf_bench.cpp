// The commissioning report of a full project as PDF (target: under 1 s), against making
// the same report document without writing it.
#include <benchmark/benchmark.h>

#include "bench/report_bench_project.h"

#include <QGuiApplication>

#include "ui/report_pdf.h"

namespace qm::ui {
namespace {

void BM_Report_Document(benchmark::State& state) {
  const test::ReportBenchProject& project = test::Report_Bench_Project();
  if (!project.ok) state.SkipWithError("cannot write the project");
  for (auto _ : state) {
    const Result<report::ReportDocument> document = report::Report_Of_Project(project.Dir(), project.strings, "2026-12-21");
    if (!document) state.SkipWithError("no report");
    benchmark::DoNotOptimize(document->sections.data());
  }
}
BENCHMARK(BM_Report_Document)->Unit(benchmark::kMillisecond);

void BM_Report_Pdf(benchmark::State& state) {
  const test::ReportBenchProject& project = test::Report_Bench_Project();
  for (auto _ : state) {
    const Result<report::ReportDocument> document = report::Report_Of_Project(project.Dir(), project.strings, "2026-12-21");
    if (!document) state.SkipWithError("no report");
    const std::string pdf = Report_Pdf_Bytes(*document);
    benchmark::DoNotOptimize(pdf.data());
  }
}
BENCHMARK(BM_Report_Pdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::ui

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);  // fonts for the PDF writer
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
