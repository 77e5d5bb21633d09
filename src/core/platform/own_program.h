#pragma once

#include <filesystem>

namespace qm {

// The folder of the running program (where its workspace is); empty when unknown.
std::filesystem::path Executable_Folder();

// Loads the module at the absolute path `module` (never through a search path) and
// returns the address of its function `symbol`; nullptr when the path is relative or the
// module or the function is missing. A loaded module stays loaded until the program ends.
void* Module_Function(const std::filesystem::path& module, const char* symbol);

}  // namespace qm
