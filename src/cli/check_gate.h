#pragma once

#include <filesystem>

#include "core/check/project_check.h"

namespace qm::cli {

// The project check as the commands that write bank files run it first: every
// problem on stderr, one line each, after "quillmere-cli COMMAND: " and, with
// `name_project` (a batch mixes the lines of many projects), the project folder and ": ".
// The compile may go on unless the check has errors; warnings stop nothing.
check::ProjectCheck Check_Before_Compile(const std::filesystem::path& project_dir, const char* command,
                                         bool name_project = false);

// The error a command reports when Check_Before_Compile refuses.
extern const char* const kCheckRefusal;

// What a command does with "--no-check": compile as told, unchecked, and say so (naming
// the project folder, with `name_project`).
void Say_Unchecked(const char* command, const std::filesystem::path& project_dir, bool name_project = false);

}  // namespace qm::cli
