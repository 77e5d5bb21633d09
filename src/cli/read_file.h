#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/result.h"

namespace qm::cli {

// The bytes of the file; on failure, why it cannot be read.
Result<std::vector<std::uint8_t>> Read_Whole_File(const std::string& path);

}  // namespace qm::cli
