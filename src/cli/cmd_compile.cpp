#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/check_gate.h"
#include "cli/commands.h"
#include "core/image/compile.h"

namespace qm::cli {
namespace {

constexpr const char* kCompileHelp =
    "usage: quillmere-cli compile PROJECT_DIR [--no-check]\n"
    "\n"
    "Compiles the project in PROJECT_DIR (ParGen.xml, DALI_Access.xml, DALI2_Access.xml;\n"
    "a missing file leaves its sections at their defaults) into PROJECT_DIR/bin/bank.bin,\n"
    "bank_ESP32_1.bin and bank_ESP32_2.bin. The bin folder must exist (project creation\n"
    "makes it); nothing else is created. A file that is not well-formed XML stops the\n"
    "compile before any bank file is written.\n"
    "\n"
    "The project check (quillmere-cli check) runs first and its problems are printed on\n"
    "stderr: warnings stop nothing, errors stop the compile before anything is written.\n"
    "  --no-check  compile without the check\n"
    "\n"
    "exit status: 0 written, 1 compile or write failed, 2 wrong arguments, 3 the check\n"
    "found errors (nothing written)\n";

constexpr int kCheckFailed = 3;

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillmere-cli compile: %s\n", message.c_str());
  return 1;
}

}  // namespace

int Cmd_Compile(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kCompileHelp, stdout);
    return 0;
  }
  const bool no_check = args.size() == 2 && args[1] == "--no-check";
  if ((args.size() != 1 && !no_check) || args[0].starts_with("-")) {
    std::fprintf(stderr, "quillmere-cli compile: expected PROJECT_DIR and at most --no-check (see --help)\n");
    return 2;
  }
  const std::filesystem::path project_dir = args[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(project_dir, ec)) return Fail("no project folder " + project_dir.string());
  if (!std::filesystem::is_directory(project_dir / "bin", ec)) {
    return Fail("the project has no bin folder " + (project_dir / "bin").string());
  }

  if (no_check) {
    Say_Unchecked("compile");
  } else if (!Check_Before_Compile(project_dir, "compile")) {
    return kCheckFailed;
  }

  image::BankImages images;
  if (const Status compiled = image::Compile_Configuration(image::Project_Files_In(project_dir), images); !compiled) {
    return Fail(compiled.message());
  }
  if (const Status written = image::Write_Bank_Files(project_dir, images); !written) return Fail(written.message());
  for (const auto& [name, image] :
       {std::pair{image::kBankFileName, &images.Bank}, std::pair{image::kEsp32_1FileName, &images.Esp32_1},
        std::pair{image::kEsp32_2FileName, &images.Esp32_2}}) {
    std::printf("%s (%zu bytes)\n", (project_dir / "bin" / name).c_str(), image->size());
  }
  return 0;
}

}  // namespace qm::cli
