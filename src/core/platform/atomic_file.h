#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/platform/result.h"
#include "core/platform/status.h"

namespace qm {

// Replaces `path` with `bytes` as a whole: the bytes go to a temporary file in the
// same folder, which is flushed to disk and renamed over the target, and the folder
// is flushed too. On any failure before the rename the temporary file is removed and
// the old file is left untouched; a failure to flush the folder afterwards is reported
// too. The message names the path and the system's reason. Each writer's temporary
// carries its process id, and temporaries of `path` that a writer which has ended left
// behind (a crash or a kill between the write and the rename) are removed first; those
// of a writer still running are left alone.
// Only a regular file is replaced: anything else at the path (a device, a FIFO, a folder, a
// socket) is refused unwritten.
// A Handover file (one that another program reads at once and that is written anew before
// each use) still replaces the old one in one step, but neither it nor its folder is flushed
// to disk: after a crash it may be the old file or empty, and it is never used again unwritten.
// On Windows every replacement is written through.
enum class Keeping { Durable, Handover };
Status Write_File_Atomically(const std::filesystem::path& path, std::string_view bytes,
                             Keeping keeping = Keeping::Durable);

// One file of a set that must change together: its name in the set's folder and its bytes.
struct FileContent {
  std::string name;
  std::string_view bytes;
};

// Swaps two folders in one step (renameat2 with RENAME_EXCHANGE), or a stand-in that fails
// where a test wants it to; -1 with errno on failure.
using ExchangeFolders = std::function<int(const char* first, const char* second)>;
int System_Exchange_Folders(const char* first, const char* second);

enum class SetWrite { Written, Unchanged };

// Replaces the files of `set` in `folder` together, so that the folder holds the old set or the
// new one, a crash or a power loss included. When every file already holds its bytes nothing is
// written (Unchanged: the files keep their times). Otherwise a fresh folder beside `folder`
// receives the new files, each flushed, and every other entry of `folder` as a second hard
// link; it is flushed, exchanged with `folder` in one step, and their parent is flushed; the
// old copy is then removed. `folder` keeps its name and its mode. Where the file system cannot
// exchange, `folder` is renamed aside and the new one into its place; a crash between the two
// leaves no `folder` and the old one aside, which the next write puts back. A folder within
// `folder` cannot be carried: it is refused before anything is written. A `folder` that is a
// symbolic link keeps pointing at the same name, whose folder is replaced.
// The caller holds the project lock (Lock_Project): what an interrupted earlier write left
// beside `folder` is cleared first.
Result<SetWrite> Write_File_Set_Atomically(const std::filesystem::path& folder, std::span<const FileContent> set,
                                           const ExchangeFolders& exchange = System_Exchange_Folders);

// Appends the line `line` (with its line break) to the file at `path`, made when missing, and
// flushes it to disk; a last line that an earlier crash cut off gets its end first, so that the
// new one stays whole. A symbolic link at `path` is refused. A failure names what could not be
// done, the path and the system's reason ("cannot open PATH: ...", "cannot write", "cannot flush").
Status Append_Line_Durably(const std::filesystem::path& path, std::string_view line);

// Removes temporary files that an interrupted Write_File_Atomically of `path` left
// behind (a crash or a kill between the write and the rename).
void Remove_Stale_Temporaries(const std::filesystem::path& path);

}  // namespace qm
