#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/result.h"

namespace qm::cli {

// The bytes of a regular file of at most `max_size` bytes; on failure, why it cannot be read
// (naming the file: no regular file, too large, or the system's reason).
Result<std::vector<std::uint8_t>> Read_Whole_File(const std::string& path, std::size_t max_size);

// Standard input read to its end, at most `max_size` bytes; a longer input fails unread
// beyond that bound.
Result<std::string> Read_Standard_Input(std::size_t max_size);

}  // namespace qm::cli
