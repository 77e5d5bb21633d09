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
  qm::image::BankImages images;
  for (auto _ : state) {
    if (!qm::image::Compile_Configuration(files, images)) state.SkipWithError("compile failed");
    benchmark::DoNotOptimize(images.Bank.data());
  }
}
BENCHMARK(BM_Compile_Configuration)->Unit(benchmark::kMicrosecond);

// The load through the XML layer, with the parse options the compile needs (declarations,
// comments and whitespace-only text kept), so that both sides parse alike.
void BM_Load_With_Pugixml(benchmark::State& state) {
  const qm::image::ProjectFiles& files = Project().Files();
  for (auto _ : state) {
    for (const fs::path* path : {&files.DaliAccessFile, &files.Dali2AccessFile, &files.ParGenFile}) {
      pugi::xml_document doc;
      if (!qm::xml::Load_File(doc, *path)) state.SkipWithError("load failed");
      benchmark::DoNotOptimize(doc.first_child());
    }
  }
}
BENCHMARK(BM_Load_With_Pugixml)->Unit(benchmark::kMicrosecond);

// The compile without file access: the three documents loaded once, the images built each time.
void BM_Build_Bank_Images(benchmark::State& state) {
  const qm::image::ProjectFiles& files = Project().Files();
  pugi::xml_document par_gen, dali_access, dali2_access;
  if (!qm::xml::Load_File(par_gen, files.ParGenFile) || !qm::xml::Load_File(dali_access, files.DaliAccessFile) ||
      !qm::xml::Load_File(dali2_access, files.Dali2AccessFile)) {
    state.SkipWithError("load failed");
  }
  for (auto _ : state) {
    const qm::image::BankImages images = qm::image::Build_Bank_Images({&par_gen, &dali_access, &dali2_access});
    benchmark::DoNotOptimize(images.Bank.data());
  }
}
BENCHMARK(BM_Build_Bank_Images)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
