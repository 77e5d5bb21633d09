#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "core/platform/status.h"

namespace qm {

// Replaces `path` with `bytes` as a whole: the bytes go to a temporary file in the
// same folder, which is flushed to disk and renamed over the target, and the folder
// is flushed too. On any failure before the rename the temporary file is removed and
// the old file is left untouched; a failure to flush the folder afterwards is reported
// too. The message names the path and the system's reason. Temporaries that an earlier
// interrupted write of `path` left behind are removed first. Only a regular file is replaced:
// anything else at the path (a device, a FIFO, a folder, a socket) is refused unwritten.
Status Write_File_Atomically(const std::filesystem::path& path, std::string_view bytes);

// One file of a set that must change together.
struct FileContent {
  std::filesystem::path path;
  std::string_view bytes;
};

// The system's rename(2), or a stand-in that fails where a test wants it to.
using RenameFile = std::function<int(const char* from, const char* to)>;
int Posix_Rename(const char* from, const char* to);

// Replaces all the files of `set` (all in one folder) together: every temporary is written
// and flushed first, and only then are they renamed over their targets. A failure before
// the renames leaves every old file untouched; a rename that fails puts back the files
// already replaced, so that the set is the old one or the new one, never a mix.
Status Write_File_Set_Atomically(std::span<const FileContent> set, const RenameFile& rename = Posix_Rename);

// Removes temporary files that an interrupted Write_File_Atomically of `path` left
// behind (a crash or a kill between the write and the rename).
void Remove_Stale_Temporaries(const std::filesystem::path& path);

}  // namespace qm
