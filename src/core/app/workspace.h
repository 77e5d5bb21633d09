#pragma once

#include <filesystem>

namespace qm {

// The workspace is the folder of the programs; these folders lie in it.
struct WorkspaceFolders {
  std::filesystem::path root;
  std::filesystem::path master;    // MASTER: the firmware files the updater sends
  std::filesystem::path projects;  // PROJECTS: a folder for each project
  std::filesystem::path language;  // LANGUAGE: the language files
};

// The folders of the workspace at `root`; the running program's is at Executable_Folder().
WorkspaceFolders Workspace_Folders(const std::filesystem::path& root);

}  // namespace qm
