#include <vector>

#include "core/i18n/builtin_texts.h"

namespace qm {
namespace {

// Texts past the shared table, in blocks by subject; each block keeps to its own
// indices so that a new text never takes the place of another. Italiano.lng and
// Deutsch.lng carry the same blocks in the same order.
const std::vector<BuiltinText> kAddedTexts = {
    // 2800-2849: reading of cells and the Set Communication checks


    // 2850-2949: the project check and row editing


    // 2950-2999: the device update dialog


    // 3000-3049: update path and project file safety


    // 3050-3149: table editing, search and CSV


    // 3150-3249: report, comparison and update history


    // 3250-3299: installation and the command line

};

}  // namespace

std::span<const BuiltinText> Added_Builtin_Texts() { return kAddedTexts; }

}  // namespace qm
