#pragma once

#include <array>
#include <optional>
#include <string>

namespace qm {

// Splits a dotted address text into its four parts, each trimmed of blanks and control
// characters. The text is trimmed, the first three parts end at a "." each, the fourth is
// the rest, whole (so "1.2.3.4.5" gives "4.5"). Accepted only when every part is a decimal
// integer from 0 to 255; `parts` is set only then, to the trimmed texts.
bool Split_IP_Address(const std::string& text, std::array<std::string, 4>& parts);

// The four bytes of a dotted address as plain decimal numbers ("010" becomes "10", "00"
// becomes "0"), so that the text sent on is always read as a numeric address (a leading zero
// would make the resolver read it as octal) and never looked up as a name; nothing when
// Split_IP_Address refuses the text.
std::optional<std::array<std::string, 4>> Numeric_Address(const std::string& text);

// "A.B.C.D" of the four parts.
std::string Join_Address(const std::array<std::string, 4>& parts);

}  // namespace qm
