#pragma once

#include <optional>

#include "core/comm/par_gen_file.h"

namespace qm {

// Checks the values of the Set Communication window in a fixed order: the IP address
// octets, the subnet mask octets, the gateway octets (only while the gateway is in
// use), the DALI console port, the ID board. Each edit text must be a whole number
// as typed (no blanks) within its range. Returns the UI text of the first failing check, or
// nothing when every check passes. Lists and check boxes are not checked.
std::optional<int> Controllo_Dati(const ParGenValues& values);

}  // namespace qm
