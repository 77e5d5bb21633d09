// The DALI Access window on a project whose DALI files fill every table (64 devices,
// 256 rules, 250 function rules). Opening is measured as the engineer waits for it: the
// window shown, its problem list filled and the window painted once. The floor does the
// same work with bare widgets: the same files read, the same check run, the same cells
// put into three bare QTableWidgets on a tab set with a bare QTreeWidget of the same
// problems below, shown and painted once at the window's size. Targets: opening at most
// 1.2 times the floor, OK (both checks and both files written) under 20 ms.
// Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <memory>

#include "core/app/projects.h"
#include "core/dali/dali_access.h"
#include "core/dali/dali_checks.h"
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

// Opening: both files read, the three grids filled, the function choices rebuilt, the
// problem list filled (its check runs from a zero-time timer), the window painted.
void BM_Open_Window_On_Full_Tables(benchmark::State& bench) {
  FullProject project;
  if (!project.saved) bench.SkipWithError("cannot write the project files");
  for (auto _ : bench) {
    project.window->show();
    QCoreApplication::processEvents();
    const QPixmap painted = project.window->grab();
    benchmark::DoNotOptimize(painted.cacheKey());
    bench.PauseTiming();
    project.window->hide();
    bench.ResumeTiming();
  }
  if (!project.ui.boxes.shown.empty()) bench.SkipWithError(project.ui.boxes.Last_Text().c_str());
  if (project.window->ASG->Cell(dl::kRuleMnemonic, dl::kRuleRowCount) != "Input rule 256") {
    bench.SkipWithError("the rule table was not filled from the file");
  }
  bench.counters["cells"] = kCellCount;
  bench.counters["problems"] = project.window->LV_Problems->topLevelItemCount();
}
BENCHMARK(BM_Open_Window_On_Full_Tables)->Unit(benchmark::kMillisecond);

// The floor's bare widgets: three tables of the window's sizes on a tab set, a problem
// list below, at the window's size.
struct BareWindow {
  explicit BareWindow(QSize size) {
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget;
    const std::array<std::pair<int, int>, 3> sizes{{{dl::kDeviceRowCount, dl::kDeviceColumnCount},
                                                    {dl::kRuleRowCount, dl::kRuleColumnCount},
                                                    {dl::kFunctionRowCount, dl::kFunctionColumnCount}}};
    for (size_t t = 0; t < tables.size(); ++t) {
      tables[t] = new QTableWidget(sizes[t].first, sizes[t].second);
      tabs->addTab(tables[t], QString::number(t));
    }
    problems = new QTreeWidget;
    problems->setColumnCount(3);
    layout->addWidget(tabs);
    layout->addWidget(problems);
    window.resize(size);
  }
  QWidget window;
  std::array<QTableWidget*, 3> tables{};
  QTreeWidget* problems = nullptr;
};

const dl::Table& Table_At(const dl::DaliTables& tables, size_t index) {
  return index == 0 ? tables.devices : index == 1 ? tables.rules : tables.functions;
}

// The floor: the same files read and checked, the same cells and problems put into bare
// widgets, shown and painted once.
void BM_Bare_Window_Floor(benchmark::State& bench) {
  FullProject project;
  project.window->show();
  BareWindow bare(project.window->size());
  project.window->hide();
  const ProgramState& state = project.ui.state;
  for (auto _ : bench) {
    dl::DaliTables tables;
    dl::Open_Dali_Tables(tables, state.DaliAccessFile, state.Dali2AccessFile, state.Strings);
    for (size_t t = 0; t < bare.tables.size(); ++t) {
      const dl::Table& table = Table_At(tables, t);
      for (int row = 1; row <= table.Row_Count(); ++row) {
        for (int col = 0; col < table.Column_Count(); ++col) {
          bare.tables[t]->setItem(row - 1, col, new QTableWidgetItem(QString::fromStdString(table.Text(row, col))));
        }
      }
    }
    bare.problems->clear();
    for (const dl::CheckFailure& problem : dl::Check_Dali_Tables(tables, state.Strings)) {
      bare.problems->addTopLevelItem(new QTreeWidgetItem(
          {QString::number(problem.row), QString::number(problem.column), QString::fromStdString(problem.message)}));
    }
    bare.window.show();
    QCoreApplication::processEvents();
    const QPixmap painted = bare.window.grab();
    benchmark::DoNotOptimize(painted.cacheKey());
    bench.PauseTiming();
    bare.window.hide();
    bench.ResumeTiming();
  }
  bench.counters["cells"] = kCellCount;
  bench.counters["problems"] = bare.problems->topLevelItemCount();
}
BENCHMARK(BM_Bare_Window_Floor)->Unit(benchmark::kMillisecond);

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
