#pragma once

#include <string>
#include <string_view>

namespace qm::windows {

// The system's text of a Windows error code (GetLastError, WSAGetLastError), in UTF-8 without the
// closing line break.
std::string Error_Text(unsigned long code);

// UTF-8 to the system's UTF-16 and back; an invalid sequence becomes U+FFFD.
std::wstring Wide_Text(std::string_view utf8);
std::string Utf8_Text(std::wstring_view wide);

}  // namespace qm::windows
