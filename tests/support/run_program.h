#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace qm::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not start or ended by a signal
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a full path, no shell in between) to its end, with stdout and
// stderr kept apart in files under `scratch`, which are removed again. With `stdout_to`,
// stdout goes there instead (a device or a FIFO, opened as it is) and `out` stays empty.
// Standard input is `stdin_from`, else empty.
inline ProgramRun Run_Program(std::vector<std::string> argv_text, const std::filesystem::path& scratch,
                              const std::filesystem::path& stdout_to = {},
                              const std::filesystem::path& stdin_from = {}) {
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::filesystem::create_directories(scratch);
  const std::filesystem::path out_path = scratch / "run.out";
  const std::filesystem::path err_path = scratch / "run.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_from.empty() ? "/dev/null" : stdin_from.c_str(), O_RDONLY, 0);
  if (stdout_to.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, stdout_to.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Read_File(out_path);
  run.err = Read_File(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

}  // namespace qm::test
