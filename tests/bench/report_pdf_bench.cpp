// The commissioning report of a full project as PDF (target: under 1 s), against making
// the same report document without writing it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "core/i18n/language_file.h"
#include "support/full_project.h"
#include "support/temp_workspace.h"
#include "ui/report_pdf.h"

namespace qm::ui {
namespace {

struct Bench_Project {
  Bench_Project() {
    Init_Lang_Table(strings);
    ok = test::Write_Full_Project(dir());
  }
  std::filesystem::path dir() const { return workspace.Root() / "Full"; }
  test::TempWorkspace workspace;
  UiStrings strings;
  bool ok = false;
};

const Bench_Project& Project() {
  static const Bench_Project project;
  return project;
}

void BM_Report_Document(benchmark::State& state) {
  const Bench_Project& project = Project();
  if (!project.ok) state.SkipWithError("cannot write the project");
  for (auto _ : state) {
    const Result<report::ReportDocument> document = report::Report_Of_Project(project.dir(), project.strings, "2026-12-21");
    if (!document) state.SkipWithError("no report");
    benchmark::DoNotOptimize(document->sections.data());
  }
}
BENCHMARK(BM_Report_Document)->Unit(benchmark::kMillisecond);

void BM_Report_Pdf(benchmark::State& state) {
  const Bench_Project& project = Project();
  for (auto _ : state) {
    const Result<report::ReportDocument> document = report::Report_Of_Project(project.dir(), project.strings, "2026-12-21");
    if (!document) state.SkipWithError("no report");
    const std::string pdf = Report_Pdf_Bytes(*document, project.strings[3203]);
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
