#pragma once

#include <string>
#include <vector>

namespace qm::cli {

using Args = std::vector<std::string>;

// Each command gets the arguments after its name and returns the exit code.
// Errors are one line on stderr.
int Cmd_Strings(const Args& args);
int Cmd_Compile(const Args& args);
int Cmd_Check(const Args& args);
int Cmd_Dump(const Args& args);
int Cmd_Describe_Update(const Args& args);
int Cmd_Ping(const Args& args);
int Cmd_Update(const Args& args);
int Cmd_Export(const Args& args);
int Cmd_Import(const Args& args);
int Cmd_Diff(const Args& args);
int Cmd_History(const Args& args);

// True when the arguments ask for help ("--help" or "-h" anywhere).
bool Wants_Help(const Args& args);

}  // namespace qm::cli
