#pragma once

#include <filesystem>

#include "core/platform/status.h"

namespace qm {

// Ok when `target`, the canonical end of the symbolic link `link`, lies inside `folder`;
// otherwise the refusal naming the link, its folder and where it leads.
Status Check_Link_Target_Inside(const std::filesystem::path& link, const std::filesystem::path& target,
                                const std::filesystem::path& folder);

}  // namespace qm
