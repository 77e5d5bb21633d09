// The commissioning report of a full project (64 devices, 256 rules, 250 function rules)
// as PDF, against a plain PDF writer: Qt's writer making a document of the same number of
// A4 pages with the same texts, each set on a line of its own in the report's face, with
// no layout, no table boxes and no picture. Both start from the same report document,
// made once; its making is measured by report_bench.
#include <benchmark/benchmark.h>

#include "bench/report_bench_project.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "core/report/report_layout.h"
#include "ui/report_pdf.h"

namespace qm::ui {
namespace {

const report::ReportDocument& Document() {
  static const report::ReportDocument document = [] {
    const test::ReportBenchProject& project = test::Report_Bench_Project();
    Result<report::ReportDocument> made = report::Report_Of_Project(project.Dir(), project.strings, "2026-12-21");
    return made ? std::move(*made) : report::ReportDocument{};
  }();
  return document;
}

// Every text of the document, in order.
std::vector<QString> Texts_Of(const report::ReportDocument& document) {
  std::vector<QString> texts;
  const auto add = [&](const std::string& text) { texts.push_back(QString::fromStdString(text)); };
  for (const report::ReportSection& section : document.sections) {
    add(section.heading);
    for (const report::ReportBlock& block : section.blocks) {
      if (const auto* paragraph = std::get_if<report::ReportParagraph>(&block)) add(paragraph->text);
      if (const auto* list = std::get_if<report::ReportList>(&block)) {
        for (const std::string& item : list->items) add(item);
      }
      if (const auto* table = std::get_if<report::ReportTable>(&block)) {
        for (const std::string& cell : table->header) add(cell);
        for (const auto& row : table->rows) {
          for (const std::string& cell : row) add(cell);
        }
      }
      if (const auto* graph = std::get_if<report::ReportGraph>(&block)) {
        for (const report::ReportGraph::Node& node : graph->nodes) add(node.label);
      }
    }
  }
  return texts;
}

std::string Plain_Pdf(const std::vector<QString>& texts, int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(300);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  QFont face("DejaVu Sans");
  face.setPixelSize(34);
  painter.setFont(face);
  const std::size_t per_page = (texts.size() + static_cast<std::size_t>(pages) - 1) / static_cast<std::size_t>(pages);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0 && i % per_page == 0) writer.newPage();
    const auto line = static_cast<double>(i % per_page);
    painter.drawText(QPointF(0, 40 + std::fmod(line * 40, 3000.0)), texts[i]);
  }
  painter.end();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void BM_Plain_Pdf_Writer(benchmark::State& state) {
  const std::vector<QString> texts = Texts_Of(Document());
  const int pages = report::Decided_Pages(Document());
  for (auto _ : state) {
    const std::string pdf = Plain_Pdf(texts, pages);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pages"] = pages;
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_Plain_Pdf_Writer)->Unit(benchmark::kMillisecond);

void BM_Report_Pdf(benchmark::State& state) {
  if (Document().sections.empty()) state.SkipWithError("no report");
  for (auto _ : state) {
    const std::string pdf = Report_Pdf_Bytes(Document());
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pages"] = report::Decided_Pages(Document());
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
