/*
 * Looks for either help flag anywhere among the arguments, matched exactly.
 */
#include "cli/commands.h"

namespace qm::cli {

bool Wants_Help(const Args& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace qm::cli
