#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/check/project_check.h"
#include "core/image/compile.h"

namespace qm::cli {

// The project check as the commands that write bank files run it first: every
// problem on stderr, one line each, after "quillmere-cli COMMAND: " and, with
// `name_project` (a batch mixes the lines of many projects), the project folder and ": ".
// The compile may go on unless the check has errors; warnings stop nothing.
check::ProjectCheck Check_Before_Compile(const image::LoadedProject& project, const std::filesystem::path& project_dir,
                                         const char* command, bool name_project = false);

// The error a command reports when Check_Before_Compile refuses.
extern const char* const kCheckRefusal;

// What a command does with "--no-check": compile as told, unchecked, and say so (naming
// the project folder, with `name_project`).
void Say_Unchecked(const char* command, const std::filesystem::path& project_dir, bool name_project = false);

// The compile of `compile` and `update`, under the project's lock from the reading of the files
// to the writing of the bank files: the three files are loaded once, checked (unless `check` is
// false, which is said) and compiled from the same documents, and the bank set written.
struct CheckedCompile {
  enum class Failure { None, Locked, Check, Compile, Write };
  Failure failure = Failure::None;
  std::string message;  // for every failure but Check, whose problems are on stderr already
  std::optional<check::ProjectCheck> checked;  // when the check ran
  image::BankImages images;
  SetWrite written = SetWrite::Written;
};
CheckedCompile Compile_Checked(const std::filesystem::path& project_dir, bool check, const char* command,
                               bool name_project = false);

}  // namespace qm::cli
