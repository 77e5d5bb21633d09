#include "core/platform/own_program.h"

#include <dlfcn.h>

namespace qm {

std::filesystem::path Executable_Folder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

void* Module_Function(const std::filesystem::path& module, const char* symbol) {
  if (!module.is_absolute()) return nullptr;
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle == nullptr ? nullptr : ::dlsym(handle, symbol);
}

std::vector<std::string> Program_Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void Use_Binary_Standard_Streams() {}

}  // namespace qm
