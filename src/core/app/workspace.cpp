/*
 * Builds the workspace paths from a root by joining names only; the disk is not touched.
 */
#include "core/app/workspace.h"

namespace qm {

WorkspaceFolders Workspace_Folders(const std::filesystem::path& root) {
  return {root, root / "MASTER", root / "PROJECTS", root / "LANGUAGE"};
}

}  // namespace qm
