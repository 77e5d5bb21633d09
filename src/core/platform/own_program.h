#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qm {

// The folder of the running program (where its workspace is), the one every program uses:
// where the system says the program file lies, or, when it does not tell, the folder of the
// path the program was started by; empty when neither is known.
std::filesystem::path Executable_Folder();

// The file name ending of the modules the programs load beside themselves.
#ifdef _WIN32
inline constexpr const char* kModuleSuffix = ".dll";
#else
inline constexpr const char* kModuleSuffix = ".so";
#endif

// Loads the module at the absolute path `module` (never through a search path) and
// returns the address of its function `symbol`; nullptr when the path is relative or the
// module or the function is missing. A loaded module stays loaded until the program ends.
void* Module_Function(const std::filesystem::path& module, const char* symbol);

// The program's command line, its name first, as UTF-8 texts: Windows hands the arguments over
// as UTF-16 (GetCommandLineW), which `argv` holds only in the system's code page.
std::vector<std::string> Program_Arguments(int argc, char** argv);

// Standard input, output and error carry bytes as they are: no line-end translation on Windows,
// so that what a program writes is the same on every system.
void Use_Binary_Standard_Streams();

}  // namespace qm
