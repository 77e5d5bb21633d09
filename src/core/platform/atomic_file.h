#pragma once

#include <filesystem>
#include <string_view>

#include "core/platform/status.h"

namespace qm {

// Replaces `path` with `bytes` as a whole: the bytes go to a temporary file in the
// same folder, which is flushed to disk and renamed over the target, and the folder
// is flushed too. On any failure the temporary file is removed and the old file is
// left untouched; the message names the path and the system's reason.
Status Write_File_Atomically(const std::filesystem::path& path, std::string_view bytes);

// Removes temporary files that an interrupted Write_File_Atomically of `path` left
// behind (a crash or a kill between the write and the rename).
void Remove_Stale_Temporaries(const std::filesystem::path& path);

}  // namespace qm
