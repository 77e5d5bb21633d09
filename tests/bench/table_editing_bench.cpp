// Spreadsheet editing of the DALI Access window on full tables: a block of the whole
// rule table (256 rows x 12 columns) pasted from the clipboard in one step and that
// step undone, each against a floor that reads and splits the same clipboard text and
// shows the same cells without editor rules or history; and the import of a full rule
// table's CSV against splitting the same bytes into fields. Targets: paste and undo
// under 50 ms each, the import under 20 ms. Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/repetition_range.h"
#include "core/app/projects.h"
#include "core/dali/dali_files.h"
#include "core/dali/dali_test_support.h"
#include "core/dali/table_csv.h"
#include "core/dali/table_editing.h"
#include "core/i18n/language_file.h"
#include "support/ui_context.h"
#include "ui/dali_access_window.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace dl = qm::dali;

// A project on one full set of tables, the window open on its rule page, and on the
// clipboard the whole rule table of another full set, every cell different.
struct PasteSetUp {
  PasteSetUp() {
    Init_Lang_Table(ui.state.Strings);
    std::filesystem::create_directories(ui.state.ProjectsDir);
    Create_Project(ui.state, "Full");
    dl::DaliTables tables = dl::test::Full_Tables(ui.state.Strings);
    dl::Write_Device_File(tables.devices, ui.state.DaliAccessFile);
    dl::Write_Dali2_File(tables.functions, tables.rules, ui.state.Dali2AccessFile);
    window = std::make_unique<TFDALI_Access>(ui.context);
    window->show();
    window->PC_DALI->setCurrentWidget(window->TS_Set_Access);
    // Each row of the block is the project's next row (the last one its first), so
    // every cell changes: sensors and devices alternate, and so does every number.
    std::vector<int> every_row(dl::kRuleRowCount);
    std::iota(every_row.begin(), every_row.end(), 1);
    text::TextBlock block = dl::Block_Of(tables.rules, every_row, dl::kRuleEnable, dl::kRuleMnemonic);
    std::rotate(block.begin(), block.begin() + 1, block.end());
    for (size_t row = 0; row < block.size(); ++row) block[row].back() = "pasted " + std::to_string(row + 1);
    clipboard_text = QString::fromStdString(text::Delimited_Text(block, '\t'));
    QGuiApplication::clipboard()->setText(clipboard_text);
    window->ASG->Set_Current(dl::kRuleEnable, 1);
  }

  void Paste() { window->Editing()->Paste_Block(dl::DaliPage::Rules); }
  QUndoStack& History() { return window->Editing()->History(); }
  // Every cell of the rule grid, check boxes as "Y" / "N".
  QStringList Rule_Cells() const {
    QStringList cells;
    const GridTable& grid = *window->ASG;
    for (int row = 1; row <= grid.Row_Count(); ++row) {
      for (int col = 0; col < grid.Col_Count(); ++col) {
        const bool box = grid.Model().Editor(col) == CellEditor::Check_Box;
        cells.append(box ? (grid.Checked(col, row) ? "Y" : "N") : grid.Cell(col, row));
      }
    }
    return cells;
  }
  bool Pasted() const { return window->ASG->Cell(dl::kRuleMnemonic, dl::kRuleRowCount) == "pasted 256"; }

  QApplication& application = test::Test_Application();
  test::UiTestContext ui;
  std::unique_ptr<TFDALI_Access> window;
  QString clipboard_text;
};

void BM_Paste_Whole_Rule_Table(benchmark::State& bench) {
  PasteSetUp set_up;
  for (auto _ : bench) {
    set_up.Paste();
    bench.PauseTiming();
    set_up.History().undo();
    bench.ResumeTiming();
  }
  const QStringList before = set_up.Rule_Cells();
  set_up.Paste();
  if (!set_up.Pasted() || set_up.History().count() != 1) bench.SkipWithError("the block was not pasted in one step");
  const QStringList after = set_up.Rule_Cells();
  int changed = 0;
  for (qsizetype i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  bench.counters["cells_changed"] = changed;
  if (!set_up.ui.boxes.shown.empty()) bench.SkipWithError(set_up.ui.boxes.Last_Text().c_str());
}
BENCHMARK(BM_Paste_Whole_Rule_Table)->Unit(benchmark::kMillisecond);

void BM_Undo_Whole_Rule_Table_Paste(benchmark::State& bench) {
  PasteSetUp set_up;
  set_up.Paste();
  for (auto _ : bench) {
    set_up.History().undo();
    bench.PauseTiming();
    set_up.History().redo();
    bench.ResumeTiming();
  }
  set_up.History().undo();
  if (set_up.Pasted()) bench.SkipWithError("the paste was not undone");
}
BENCHMARK(BM_Undo_Whole_Rule_Table_Paste)->Unit(benchmark::kMillisecond);

// The floor: the same clipboard text read and split, the same cells shown in the grid.
void BM_Paste_Floor(benchmark::State& bench) {
  PasteSetUp set_up;
  GridTable& grid = *set_up.window->ASG;
  for (auto _ : bench) {
    const text::DelimitedRead read =
        text::Read_Delimited(QGuiApplication::clipboard()->text().toStdString(), '\t');
    grid.Begin_Update();
    for (size_t r = 0; r < read.rows.size(); ++r) {
      for (size_t c = 0; c < read.rows[r].size(); ++c) {
        grid.Set_Cell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, QString::fromStdString(read.rows[r][c]));
      }
    }
    grid.End_Update();
    bench.PauseTiming();
    grid.Begin_Update();
    for (int row = 1; row <= dl::kRuleRowCount; ++row) grid.Set_Cell(dl::kRuleMnemonic, row, QString());
    grid.End_Update();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_Paste_Floor)->Unit(benchmark::kMillisecond);

struct ImportSetUp {
  ImportSetUp() : languages(dl::Header_Languages(QM_BIN_DIR "/LANGUAGE")) {
    Init_Lang_Table(strings);
    tables = dl::test::Full_Tables(strings);
    csv = dl::Table_Csv(tables, dl::DaliPage::Rules, strings);
  }
  UiStrings strings;
  dl::DaliTables tables;
  std::vector<UiStrings> languages;
  std::string csv;
};

void BM_Import_Full_Rule_Csv(benchmark::State& bench) {
  ImportSetUp set_up;
  for (auto _ : bench) {
    dl::CsvImport imported = dl::Read_Table_Csv(set_up.csv, dl::DaliPage::Rules, set_up.tables, set_up.languages);
    benchmark::DoNotOptimize(imported);
    if (!imported.Readable() || imported.rows_read != dl::kRuleRowCount) bench.SkipWithError("not read whole");
  }
}
BENCHMARK(BM_Import_Full_Rule_Csv)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

// The floor: the same bytes split into fields.
void BM_Import_Floor(benchmark::State& bench) {
  ImportSetUp set_up;
  for (auto _ : bench) {
    text::DelimitedRead read = text::Read_Delimited(set_up.csv, ',');
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_Import_Floor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

}  // namespace
}  // namespace qm::ui

BENCHMARK_MAIN();
