// The DALI Access window on a project whose DALI files fill every table (64 devices,
// 256 rules, 250 function rules). Opening is measured against filling the same number
// of cells into a bare QTableWidget; targets: opening at most twice the bare fill and
// under 50 ms, OK (both checks and both files written) under 20 ms.
// Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QTableWidget>
#include <array>
#include <filesystem>
#include <memory>

#include "core/app/projects.h"
#include "core/dali/dali_access.h"
#include "core/i18n/language_file.h"
#include "support/ui_context.h"
#include "ui/dali_access_window.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace dl = qm::dali;

// Rules alternate sensors and devices of every type; each rule refers to a function
// rule and every function rule chains to the next one, so the whole project passes.
void Fill_Every_Row(dl::DaliTables& tables) {
  for (int row = 1; row <= dl::kDeviceRowCount; ++row) {
    tables.devices.Set_Text(row, dl::kDevEnable, "Y");
    tables.devices.Set_Text(row, dl::kDevMinMax, row % 2 ? "Y" : "N");
    tables.devices.Set_Text(row, dl::kDevRecall, std::string(dl::kRecallLevels[static_cast<size_t>(row % 3)]));
  }
  for (int row = 1; row <= dl::kFunctionRowCount; ++row) {
    const size_t n = static_cast<size_t>(row);
    const std::array<std::string, 7> texts{std::string(dl::kFunctionNames[n % dl::kFunctionNames.size()]),
                                           "When Equal to Value",
                                           std::string(dl::kEventNames[n % 9]),
                                           std::string(dl::Channel_Names()[n % dl::Channel_Names().size()]),
                                           std::to_string(row % 256),
                                           std::to_string(row % dl::kFunctionRowCount),
                                           "Function rule " + std::to_string(row)};
    for (int col = dl::kFunFunction; col < dl::kFunctionColumnCount; ++col) {
      tables.functions.Set_Text(row, col, texts[static_cast<size_t>(col - dl::kFunFunction)]);
    }
  }
  for (int row = 1; row <= dl::kRuleRowCount; ++row) {
    const size_t n = static_cast<size_t>(row);
    const bool sensor = row % 2 == 0;
    const std::string type(sensor ? dl::kSensorTypes[n % dl::kSensorTypes.size()]
                                  : dl::kDeviceTypes[n % dl::kDeviceTypes.size()]);
    const int function = row % dl::kFunctionRowCount + 1;
    const std::array<std::string, 11> texts{std::string(sensor ? dl::kSensor : dl::kDevice),
                                            type,
                                            std::to_string(row % 64),
                                            std::to_string(row % 32),
                                            std::to_string(row % 256),
                                            "1000",
                                            "5000",
                                            std::to_string(function) + " - Function rule " + std::to_string(function),
                                            std::to_string(row * 5),
                                            sensor ? "2" : "1",
                                            "Input rule " + std::to_string(row)};
    tables.rules.At(row, dl::kRuleEnable).checked = true;
    for (int col = dl::kRuleDevSen; col < dl::kRuleColumnCount; ++col) {
      tables.rules.Set_Text(row, col, texts[static_cast<size_t>(col - dl::kRuleDevSen)]);
    }
  }
}

// A project with full DALI files and the window over it.
struct FullProject {
  FullProject() {
    Init_Lang_Table(ui.state.Strings);
    std::filesystem::create_directories(ui.state.ProjectsDir);
    Create_Project(ui.state, "Full");
    dl::DaliTables tables;
    dl::Open_Dali_Tables(tables, ui.state.DaliAccessFile, ui.state.Dali2AccessFile, ui.state.Strings);
    Fill_Every_Row(tables);
    saved = dl::Save_Dali_Tables(tables, ui.state.DaliAccessFile, ui.state.Dali2AccessFile).ok();
    window = std::make_unique<TFDALI_Access>(ui.context);
  }

  QApplication& application = test::Test_Application();
  test::UiTestContext ui;
  bool saved = false;
  std::unique_ptr<TFDALI_Access> window;
};

constexpr int kCellCount = dl::kDeviceRowCount * dl::kDeviceColumnCount + dl::kRuleRowCount * dl::kRuleColumnCount +
                           dl::kFunctionRowCount * dl::kFunctionColumnCount;

// Opening: both files read, the three grids filled, the function choices rebuilt.
void BM_Open_Window_On_Full_Tables(benchmark::State& bench) {
  FullProject project;
  if (!project.saved) bench.SkipWithError("cannot write the project files");
  for (auto _ : bench) {
    project.window->show();
    bench.PauseTiming();
    project.window->hide();
    bench.ResumeTiming();
  }
  if (!project.ui.boxes.shown.empty()) bench.SkipWithError(project.ui.boxes.Last_Text().c_str());
  if (project.window->ASG->Cell(dl::kRuleMnemonic, dl::kRuleRowCount) != "Input rule 256") {
    bench.SkipWithError("the rule table was not filled from the file");
  }
  bench.counters["cells"] = kCellCount;
}
BENCHMARK(BM_Open_Window_On_Full_Tables)->Unit(benchmark::kMillisecond);

// The reference: one new item per cell in three bare tables of the same sizes.
void BM_Bare_Table_Fill(benchmark::State& bench) {
  test::Test_Application();
  struct Size {
    int rows, columns;
  };
  const std::array<Size, 3> sizes{{{dl::kDeviceRowCount, dl::kDeviceColumnCount},
                                   {dl::kRuleRowCount, dl::kRuleColumnCount},
                                   {dl::kFunctionRowCount, dl::kFunctionColumnCount}}};
  std::array<QTableWidget, 3> tables;
  for (size_t t = 0; t < tables.size(); ++t) {
    tables[t].setRowCount(sizes[t].rows);
    tables[t].setColumnCount(sizes[t].columns);
  }
  const QString text("Function rule 128");
  for (auto _ : bench) {
    for (size_t t = 0; t < tables.size(); ++t) {
      for (int row = 0; row < sizes[t].rows; ++row) {
        for (int col = 0; col < sizes[t].columns; ++col) tables[t].setItem(row, col, new QTableWidgetItem(text));
      }
    }
  }
  bench.counters["cells"] = kCellCount;
}
BENCHMARK(BM_Bare_Table_Fill)->Unit(benchmark::kMillisecond);

// OK on full tables: the cells taken from the grids, both checks, both files written.
void BM_Ok_On_Full_Tables(benchmark::State& bench) {
  FullProject project;
  if (!project.saved) bench.SkipWithError("cannot write the project files");
  for (auto _ : bench) {
    bench.PauseTiming();
    project.window->show();
    bench.ResumeTiming();
    project.window->Btn_OKClick();
  }
  if (!project.ui.boxes.shown.empty()) bench.SkipWithError(project.ui.boxes.Last_Text().c_str());
  if (project.window->isVisible()) bench.SkipWithError("OK did not close the window");
}
BENCHMARK(BM_Ok_On_Full_Tables)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::ui

BENCHMARK_MAIN();
