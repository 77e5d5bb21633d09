// Compile of a full project (64 devices, 250 function rules, 256 rules, every
// communication value) against loading the same three files with pugixml alone: the
// compiler's own work on top of parsing should stay small.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <pugixml.hpp>

#include "bench/full_project.h"
#include "core/image/compile.h"
#include "core/platform/xml_document.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::Project;

void BM_Compile_Configuration(benchmark::State& state) {
  const qm::image::ProjectFiles& files = Project().Files();
  for (auto _ : state) {
    const qm::Result<qm::image::BankImages> images = qm::image::Compile_Configuration(files);
    if (!images) state.SkipWithError("compile failed");
    benchmark::DoNotOptimize(images);
  }
}
BENCHMARK(BM_Compile_Configuration)->Unit(benchmark::kMicrosecond);

// The load through the XML layer, with the parse options the compile needs (declarations,
// comments and whitespace-only text kept), so that both sides parse alike.
void BM_Load_With_Pugixml(benchmark::State& state) {
  const qm::image::ProjectFiles& files = Project().Files();
  for (auto _ : state) {
    for (const fs::path* path : {&files.DaliAccessFile, &files.Dali2AccessFile, &files.ParGenFile}) {
      const qm::Result<pugi::xml_document> doc = qm::xml::Load_File(*path);
      if (!doc) state.SkipWithError("load failed");
      if (doc) benchmark::DoNotOptimize(doc->first_child());
    }
  }
}
BENCHMARK(BM_Load_With_Pugixml)->Unit(benchmark::kMicrosecond);

// The compile without file access: the three documents loaded once, the images built each time.
void BM_Build_Bank_Images(benchmark::State& state) {
  const qm::image::ProjectFiles& files = Project().Files();
  const auto par_gen = qm::xml::Load_File(files.ParGenFile);
  const auto dali_access = qm::xml::Load_File(files.DaliAccessFile);
  const auto dali2_access = qm::xml::Load_File(files.Dali2AccessFile);
  if (!par_gen || !dali_access || !dali2_access) {
    state.SkipWithError("load failed");
    return;
  }
  for (auto _ : state) {
    const qm::image::BankImages images = qm::image::Build_Bank_Images({&*par_gen, &*dali_access, &*dali2_access});
    benchmark::DoNotOptimize(images.Bank.data());
  }
}
BENCHMARK(BM_Build_Bank_Images)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
