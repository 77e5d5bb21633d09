// `quillmere-cli compile` of a full project (64 devices, 250 function rules, 256 rules) as
// a whole process, against a floor program that starts alike and does the same file work
// without the check and the compiler, under the project's lock as every writer: (a) a
// changed project, whose three bank files are written as a durable set, against loading
// the same files and writing the same three files durably (write and flush each, rename,
// flush the folder once); (b) an unchanged project, whose bank files stay as they are,
// against loading its files. Goals: (a) at most 1.1 times the floor, (b) at most 1.5 times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/full_project.h"
#include "bench/repetition_range.h"
#include "support/converter_sim.h"

namespace {

namespace fs = std::filesystem;

fs::path Project_Dir() { return qm::bench::Project().Files().ParGenFile.parent_path(); }

// The communication file with another console port, so that the next compile changes
// the parameter block of two bank files.
void Change_Project(int round) {
  std::string text = qm::bench::Par_Gen_Text();
  const std::string port = "<DALI_CONSOLE_PORT>10001<";
  text.replace(text.find(port), port.size(), "<DALI_CONSOLE_PORT>" + std::to_string(10001 + round % 2) + "<");
  std::ofstream(qm::bench::Project().Files().ParGenFile, std::ios::binary | std::ios::trunc) << text;
}

// The check's hundreds of warning lines go to /dev/null, so that the figures do not depend
// on where the benchmark's own standard error goes (a terminal takes far longer to show them).
int Run(const std::vector<std::string>& command) {
  return qm::test::Output_And_Exit(qm::test::Spawn(command, true, true)).second;
}

int Compile() { return Run({QM_CLI_PROGRAM, "compile", Project_Dir().string()}); }

// The bank files of the project as compiled, for the floor to write.
const fs::path& Reference_Banks() {
  static const fs::path dir = [] {
    const fs::path banks = Project_Dir().parent_path() / (Project_Dir().filename().string() + "_banks");
    Compile();
    fs::create_directories(banks);
    for (const auto& entry : fs::directory_iterator(Project_Dir() / "bin")) {
      fs::copy_file(entry.path(), banks / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    return banks;
  }();
  return dir;
}

void BM_Compile_Changed_Project(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Change_Project(++round);
    state.ResumeTiming();
    if (Compile() != 0) state.SkipWithError("the compile failed");
  }
  Change_Project(0);
}
BENCHMARK(BM_Compile_Changed_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

void BM_Floor_Load_And_Write_Durably(benchmark::State& state) {
  const fs::path& banks = Reference_Banks();
  for (auto _ : state) {
    if (Run({QM_FLOOR_PROGRAM, Project_Dir().string(), "--write", banks.string()}) != 0) {
      state.SkipWithError("the floor failed");
    }
  }
}
BENCHMARK(BM_Floor_Load_And_Write_Durably)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

void BM_Compile_Unchanged_Project(benchmark::State& state) {
  Change_Project(0);
  Compile();
  for (auto _ : state) {
    if (Compile() != 0) state.SkipWithError("the compile failed");
  }
}
BENCHMARK(BM_Compile_Unchanged_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

void BM_Floor_Load(benchmark::State& state) {
  for (auto _ : state) {
    if (Run({QM_FLOOR_PROGRAM, Project_Dir().string()}) != 0) state.SkipWithError("the floor failed");
  }
}
BENCHMARK(BM_Floor_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Apply(qm::bench::Add_Range);

}  // namespace

BENCHMARK_MAIN();
