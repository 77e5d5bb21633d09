#pragma once

#include <string>
#include <vector>

namespace qm::dali {

// The last row copied from a DALI table, shared by the program's tables: one text
// per column from column 1, and per text whether it came from a check box (only the
// rule table's copies fill check_boxes).
struct RowClipboard {
  std::vector<std::string> texts;
  std::vector<bool> check_boxes;
};

}  // namespace qm::dali
