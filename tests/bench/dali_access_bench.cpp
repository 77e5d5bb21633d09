// Opening the DALI Access window on full tables (target: well under 50 ms), and
// OK on full tables: both checks and both files written (target: under 20 ms).
#include <benchmark/benchmark.h>

#include "core/dali/dali_access.h"
#include "core/dali/dali_checks.h"
#include "support/temp_workspace.h"

namespace qm::dali {
namespace {

// Every device, every function row and every rule filled with texts that pass the checks.
void Fill_Full_Tables(DaliTables& tables) {
  Set_Device_Column(tables.devices, kDevEnable, kYes);
  Set_Device_Column(tables.devices, kDevRecall, kRecallOldValue);
  for (int row = 1; row <= kFunctionRowCount; ++row) {
    // One text per column from kFunFunction to the last, in column order; adding a column needs a
    // text here too. The remainder keeps the sixth text below the row count: row 7 gives 7, the
    // last row gives 0.
    const std::string texts[] = {"Dim Up", "When Equal to Value", "Short Press", "DALI Channel 12", "200",
                                 std::to_string(row % kFunctionRowCount), "Function rule " + std::to_string(row)};
    for (int column = kFunFunction; column < kFunctionColumnCount; ++column) {
      tables.functions.Set_Text(row, column, texts[column - kFunFunction]);
    }
  }
  for (int row = 1; row <= kRuleRowCount; ++row) {
    // The eighth text names function row 7 by its number and the very description that the loop
    // above gave it, so the two must change together.
    const std::string texts[] = {"Sensor", "Push Button", "12", "3", "140", "500", "2000",
                                 "7 - Function rule 7", std::to_string(row), "2", "Input rule " + std::to_string(row)};
    // The enable cell holds a check mark, not a text, so it is set apart and the loop starts at
    // kRuleDevSen.
    tables.rules.At(row, kRuleEnable).checked = true;
    for (int column = kRuleDevSen; column < kRuleColumnCount; ++column) {
      tables.rules.Set_Text(row, column, texts[column - kRuleDevSen]);
    }
  }
}

struct Project {
  qm::test::TempWorkspace workspace;
  ProgramState state;

  // Only sets the two paths; the files themselves are written by Save.
  Project() {
    state.DaliAccessFile = workspace.Root() / "DALI_Access.xml";
    state.Dali2AccessFile = workspace.Root() / "DALI2_Access.xml";
  }
  Status Open(DaliTables& tables) const {
    return Open_Dali_Tables(tables, state.DaliAccessFile, state.Dali2AccessFile, state.Strings);
  }
  Status Save(const DaliTables& tables) const {
    return Save_Dali_Tables(tables, state.DaliAccessFile, state.Dali2AccessFile);
  }
};

void BM_Open_Full_Tables(benchmark::State& bench) {
  Project project;
  DaliTables full;
  // Gives the tables their starting content before the fill; nothing has been saved yet at this
  // point.
  project.Open(full);
  Fill_Full_Tables(full);
  if (!project.Save(full)) bench.SkipWithError("cannot write the project files");
  // Reads go into a second object, reused by every iteration, so what is loaded comes from the
  // files and not from the filled tables.
  DaliTables tables;
  for (auto _ : bench) {
    const Status status = project.Open(tables);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_Open_Full_Tables)->Unit(benchmark::kMillisecond);

void BM_Check_And_Save_Full_Tables(benchmark::State& bench) {
  Project project;
  DaliTables tables;
  project.Open(tables);
  Fill_Full_Tables(tables);
  // Controllo_dati returns true when the tables are rejected, hence the negation in the loop.
  // Checking once beforehand makes sure that the timed runs measure tables that pass.
  if (Controllo_dati(tables, project.state.Strings)) bench.SkipWithError("the full tables do not pass");
  for (auto _ : bench) {
    const bool passed = !Controllo_dati(tables, project.state.Strings);
    // Saves whatever the check said, so each iteration does the same work on unchanged tables.
    const Status saved = project.Save(tables);
    benchmark::DoNotOptimize(passed);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_Check_And_Save_Full_Tables)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::dali
// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
