#include "core/platform/own_program.h"

#include <dlfcn.h>
#include <sys/auxv.h>

namespace qm {

std::filesystem::path Executable_Folder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return program.parent_path();
  // Without /proc (in a bare chroot, say): the path handed to execve, taken from the current folder.
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (started == nullptr) return {};
  const std::filesystem::path absolute = std::filesystem::absolute(started, ec);
  return ec ? std::filesystem::path() : absolute.parent_path();
}

void* Module_Function(const std::filesystem::path& module, const char* symbol) {
  if (!module.is_absolute()) return nullptr;
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle == nullptr ? nullptr : ::dlsym(handle, symbol);
}

std::vector<std::string> Program_Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void Use_Binary_Standard_Streams() {}

}  // namespace qm
