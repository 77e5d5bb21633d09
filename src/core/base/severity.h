#pragma once

#include <cstdint>

namespace qm {

// How much a problem found by a check weighs: an error stops a window's OK and a
// compile; a warning is shown and stops nothing.
enum class Severity : std::uint8_t { Error, Warning };

}  // namespace qm
