#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/platform/result.h"
#include "core/platform/status.h"

namespace qm {

// Reading files that may be hostile: only a regular file is read (a FIFO, a device or a
// folder is refused without ever blocking), and never more than a stated number of bytes.
// Failures name the path and the real cause (a folder in place of the file, permission
// denied, a symbolic link that leads nowhere, too large).

// Whether a regular file is at `path`: false when nothing is there at all; a failure for
// anything else than a regular file, a link that cannot be followed included.
Result<bool> Probe_Regular_File(const std::filesystem::path& path);

// The whole file; a failure when it is no regular file or holds more than `max_size` bytes.
Result<std::string> Read_Regular_File(const std::filesystem::path& path, std::size_t max_size);

// A failure naming `path` when it is a symbolic link that leads out of `folder` (or nowhere);
// Ok for anything else, a link that stays inside included.
Status Check_Stays_Inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// A failure naming `path` when something other than a regular file stands there (followed
// through links): a device, a FIFO, a folder or a socket is never replaced by a write, as root
// neither. Ok when the path is free or holds a regular file.
Status Check_Replaceable(const std::filesystem::path& path);

// Why the file at `path` cannot be opened for reading (the system's reason), or empty when it can.
std::string Read_Refusal(const std::filesystem::path& path);

// Size bounds of the files the configurator reads.
inline constexpr std::size_t kMaxProjectFileSize = 64u << 20;   // a project or description XML file
inline constexpr std::size_t kMaxLanguageFileSize = 16u << 20;  // a language file
inline constexpr std::size_t kMaxSettingsFileSize = 1u << 20;   // the settings file

}  // namespace qm
