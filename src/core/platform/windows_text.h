#pragma once

#include <string>

namespace qm::windows {

// The system's text of a Windows error code (GetLastError, WSAGetLastError), in UTF-8 without the
// closing line break.
std::string Error_Text(unsigned long code);

}  // namespace qm::windows
