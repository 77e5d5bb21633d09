#pragma once

#include <optional>
#include <vector>

#include "core/base/severity.h"
#include "core/comm/par_gen_file.h"

namespace qm {

// One problem with the values of the Set Communication window: the UI text that
// says it, the element of the file whose value it concerns, how much it weighs.
struct ParGenProblem {
  int text_index;
  const char* element;
  Severity severity;
};

// Every problem of the values, in this order: the window's checks (the IP address
// octets, the subnet mask octets, the gateway octets only while the gateway is in
// use, the DALI console port, the ID board; each edit text must be a whole number as
// typed, no blanks, within its range), a gateway octet not in use that holds a character
// the project files cannot hold (text 3374), each list without a selection (serial line, rate,
// parity; texts 2800 to 2802), then, once every octet is in range, the address
// warnings: a subnet mask that is not contiguous, an IP address that is its subnet's
// network or broadcast address, a gateway in use outside the converter's subnet.
std::vector<ParGenProblem> Check_ParGen_Values(const ParGenValues& values);

// The first error of Check_ParGen_Values, or nothing when there is none.
std::optional<ParGenProblem> First_ParGen_Error(const ParGenValues& values);

// The window's OK: the UI text of First_ParGen_Error, or nothing when there is none.
std::optional<int> Controllo_Dati(const ParGenValues& values);

}  // namespace qm
