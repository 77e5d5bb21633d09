// Takes the project lock of the folder given as its only argument for "quillmere-cli import",
// says so with "y" (or "n") on its standard output, and holds the lock until it is ended: the
// Windows tests' writer in another program (the POSIX tests fork one).
#include <windows.h>

#include <cstdio>

#include "core/platform/project_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: project_lock_holder FOLDER\n", stderr);
    return 2;
  }
  const qm::Result<qm::ProjectLock> lock = qm::Lock_Project(argv[1], "quillmere-cli import");
  std::fputs(lock ? "y" : "n", stdout);
  std::fflush(stdout);
  ::Sleep(INFINITE);
  return 0;
}
