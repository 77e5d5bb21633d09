#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace qm::test {

struct CliRun {
  int exit_code = -1;
  std::string out, err;
};

// Runs the built quillmere-cli with the arguments (each quoted for the shell), keeping
// stdout and stderr apart in files under `scratch`, which are removed again.
inline CliRun Run_Cli(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
  std::string command = quoted(QM_BIN_DIR "/quillmere-cli");
  for (const std::string& arg : args) command += " " + quoted(arg);
  const std::filesystem::path out = scratch / "cli.out";
  const std::filesystem::path err = scratch / "cli.err";
  command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
  const int status = std::system(command.c_str());
  CliRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Read_File(out);
  run.err = Read_File(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace qm::test
