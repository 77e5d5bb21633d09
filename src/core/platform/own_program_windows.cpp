#include "core/platform/own_program.h"

#include <windows.h>

#include <string>

namespace qm {

std::filesystem::path Executable_Folder() {
  std::wstring name(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

void* Module_Function(const std::filesystem::path& module, const char* symbol) {
  if (!module.is_absolute()) return nullptr;
  // Only the module at its absolute place; the libraries it needs from beside it, never from the
  // current folder.
  const HMODULE handle = ::LoadLibraryExW(module.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return handle == nullptr ? nullptr : reinterpret_cast<void*>(::GetProcAddress(handle, symbol));
}

}  // namespace qm
