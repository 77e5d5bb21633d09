/*
 * Finds the running program's folder, loads modules, reads the command line and sets up the
 * standard streams through Windows calls; the functions share no state.
 */
#include "core/platform/own_program.h"

#include <fcntl.h>
#include <io.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>

#include <string>

#include "core/platform/windows_text.h"

namespace qm {

std::filesystem::path Executable_Folder() {
  std::wstring name(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    // A name that does not fit is cut and the returned length equals the buffer size, so only a
    // smaller length proves it whole; otherwise the buffer doubles, from 260 to 520 and so on.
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

std::vector<std::string> Program_Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // When the command line cannot be split, argv is passed on as it is.
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(windows::Utf8_Text(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void Use_Binary_Standard_Streams() {
  // Text mode would write each line feed as carriage return and line feed.
  for (FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace qm
