// Saves a settings file into the folder given as the only argument, so that a test
// can interrupt or fail the save from outside (under strace fault injection).
// Exit code 0 when the save succeeds; 1 with the failure's message on stderr.
#include <cstdio>

#include "core/app/settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: settings_save_probe FOLDER\n", stderr);
    return 2;
  }
  qm::ProgramState state;
  state.ExeDir = argv[1];
  state.ActiveProjectName = "New";
  state.LastIpAddress = "127.0.0.2";
  state.EnableInternet = true;
  const qm::Status status = qm::Save_Setting(state);
  if (status.ok()) return 0;
  std::fputs(status.message().c_str(), stderr);
  std::fputc('\n', stderr);
  return 1;
}
