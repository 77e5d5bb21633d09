#include <cstdio>

#include "cli/commands.h"

namespace qm::cli {

// Placeholder until the command is built.
int Cmd_Dump(const Args&) {
  std::fprintf(stderr, "quillmere-cli: this command is not built yet\n");
  return 2;
}

}  // namespace qm::cli
