#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace qm::test {

using CliRun = ProgramRun;

// Runs the built quillmere-cli with the arguments, keeping stdout and stderr apart in
// files under `scratch` (stdout to `stdout_to` instead when given).
inline CliRun Run_Cli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                      const std::filesystem::path& stdout_to = {}) {
  std::vector<std::string> argv = {QM_BIN_DIR "/quillmere-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run_Program(std::move(argv), scratch, stdout_to);
}

}  // namespace qm::test
