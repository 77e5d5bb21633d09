// The comparison of two full projects (64 devices, 256 rules, 250 function rules) against
// reading both projects: their three files read and compiled, which any comparison of the
// two has to do. Two cases: a revision of a site (every 32nd rule and every 50th function
// changed) and two projects that differ in every rule and every function.
#include <benchmark/benchmark.h>

#include <string>

#include "core/dali/dali_files.h"
#include "core/report/project_content.h"
#include "core/report/project_diff.h"
#include "support/full_project.h"
#include "support/temp_workspace.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

// Project "a" is the full project; "b" the same with another Position in every
// `rule_step`th rule and another Brightness in every `function_step`th function.
struct TwoProjects {
  TwoProjects(int rule_step, int function_step) {
    ok = test::Write_Full_Project(A());
    dali::DaliTables tables = test::Full_Tables();
    for (int row = 1; row <= dali::kRuleRowCount; row += rule_step) {
      tables.rules.Set_Text(row, dali::kRulePosition, std::to_string(row + 7));
    }
    for (int row = 1; row <= dali::kFunctionRowCount; row += function_step) {
      tables.functions.Set_Text(row, dali::kFunBrightness, std::to_string((row + 3) % 255));
    }
    ok = ok && test::Write_Full_Project(B()) && dali::Write_Dali2_File(tables.functions, tables.rules, B() / "DALI2_Access.xml");
  }
  fs::path A() const { return workspace.Root() / "a"; }
  fs::path B() const { return workspace.Root() / "b"; }
  test::TempWorkspace workspace;
  bool ok = false;
};

// range(0): 0 for the revision, 1 for projects that differ everywhere.
const TwoProjects& Projects(const benchmark::State& state) {
  static const TwoProjects revision(32, 50);
  static const TwoProjects everywhere(1, 1);
  return state.range(0) == 0 ? revision : everywhere;
}

void BM_Read_Both_Projects(benchmark::State& state) {
  const TwoProjects& projects = Projects(state);
  if (!projects.ok) state.SkipWithError("cannot write the projects");
  for (auto _ : state) {
    const Result<ProjectContent> a = Load_Project(projects.A());
    const Result<ProjectContent> b = Load_Project(projects.B());
    if (!a || !b) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_Read_Both_Projects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Diff_Projects(benchmark::State& state) {
  const TwoProjects& projects = Projects(state);
  std::size_t differences = 0;
  for (auto _ : state) {
    const Result<DiffResult> result = Diff_Projects(projects.A(), projects.B());
    if (!result) {
      state.SkipWithError("cannot compare");
      break;
    }
    differences = result->image.size() + result->files.size();
    benchmark::DoNotOptimize(result->image.data());
  }
  state.counters["differences"] = static_cast<double>(differences);
}
BENCHMARK(BM_Diff_Projects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::report

BENCHMARK_MAIN();
