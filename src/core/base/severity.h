#pragma once

#include <cstdint>

namespace qm {

// How much a problem found by a check weighs: an error stops a window's OK and a
// compile; a warning is shown and stops nothing; information (a value the windows
// do not show but the converter gets) is listed and asks nothing.
enum class Severity : std::uint8_t { Error, Warning, Info };

}  // namespace qm
