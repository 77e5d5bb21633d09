#pragma once

#include <filesystem>

#include "core/check/project_check.h"

namespace qm::cli {

// The project check as the commands that write bank files run it first: every
// problem on stderr, one line each, after "quillmere-cli COMMAND: ". True when the
// compile may go on (no errors; warnings stop nothing).
bool Check_Before_Compile(const std::filesystem::path& project_dir, const char* command);

// The error a command reports when Check_Before_Compile refuses.
extern const char* const kCheckRefusal;

// What a command does with "--no-check": compile as told, unchecked, and say so.
void Say_Unchecked(const char* command);

}  // namespace qm::cli
