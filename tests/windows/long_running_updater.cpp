// A Windows program that stands in for an updater that runs until it is ended, and that has
// started a program of its own (as an updater may): started without arguments, it starts one
// more of itself with the argument "helper", then both wait for ever. The Linux tests put it in
// the place of Ethernet_Update.exe to see what ends the updater and everything it started.
#include <windows.h>

#include <string>

int main(int argc, char**) {
  if (argc == 1) {
    wchar_t self[MAX_PATH] = {};
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return 1;
    std::wstring line = L"\"" + std::wstring(self) + L"\" helper";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
      return 2;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
  }
  ::Sleep(INFINITE);
  return 0;
}
