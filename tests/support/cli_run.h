#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace qm::test {

using CliRun = ProgramRun;

// Runs the built quillmere-cli with the arguments, keeping stdout and stderr apart in
// files under `scratch`.
inline CliRun Run_Cli(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  std::vector<std::string> argv = {QM_BIN_DIR "/quillmere-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run_Program(std::move(argv), scratch);
}

}  // namespace qm::test
