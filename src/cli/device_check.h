#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/update/reachability.h"

namespace qm::cli {

// The four bytes of a dotted address as plain decimal numbers ("010" becomes "10"), so that
// the text sent on is always read as a numeric address and never looked up as a name;
// nothing when Split_IP_Address refuses the text.
std::optional<std::array<std::string, 4>> Numeric_Address(const std::string& text);

// "A.B.C.D" of the four parts.
std::string Join_Address(const std::array<std::string, 4>& parts);

// The reachability check of the update dialog, without windows to service, against the real
// ICMP echo client. Prints the dialog's message on stderr when the device is not reachable.
PingOutcome Check_Device(const std::string& host, const char* command);

}  // namespace qm::cli
