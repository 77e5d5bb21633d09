#pragma once

// The holder's line in a project's lock file, "PID WRITER", read and worded alike on every system.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/platform/status.h"

namespace qm::lock_holder {

// The first line of what the lock file holds, each character that is not printable as '?'.
std::string Holder_From_Bytes(std::string_view bytes);

// The failure of a writer that waited in vain while `holder` wrote the project.
Status Busy_Failure(const std::filesystem::path& project_dir, const std::string& holder);

}  // namespace qm::lock_holder
