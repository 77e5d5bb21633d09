/*
 * Checks that a symbolic link's resolved target lies below a given folder by comparing the two
 * paths component by component.
 */
#include "core/platform/link_containment.h"

#include <algorithm>

namespace qm {

Status Check_Link_Target_Inside(const std::filesystem::path& link, const std::filesystem::path& target,
                                const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path inside = std::filesystem::canonical(folder, ec);
  if (ec) return Status::Failed("Cannot read file " + folder.string() + ": " + ec.message());
  const auto [first_left, rest] = std::mismatch(inside.begin(), inside.end(), target.begin(), target.end());
  // With the folder /srv/app, the target /srv/app2/x differs at the last folder component and is
  // refused; so is the folder itself.
  if (first_left != inside.end() || rest == target.end()) {
    return Status::Failed(link.string() + " is a symbolic link that leads out of its folder " + folder.string() +
                          " (to " + target.string() + "); it is not followed");
  }
  return Status::Ok();
}

}  // namespace qm
