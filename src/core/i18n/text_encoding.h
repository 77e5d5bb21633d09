#pragma once

#include <string>
#include <string_view>

namespace qm {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool Is_Valid_Utf8(std::string_view bytes);

// UTF-8 from UTF-8 that may be malformed: each byte that starts no well-formed
// sequence becomes U+FFFD.
std::string Repair_Utf8(std::string_view bytes);

// Text that an XML 1.0 document can hold, from UTF-8 that may be malformed: each byte that
// starts no well-formed sequence and each character XML 1.0 cannot hold (a control
// character but tab, line feed and carriage return; U+FFFE, U+FFFF) becomes U+FFFD, so
// that a reader sees where something stood. Text that needs nothing is copied unchanged.
std::string Repair_For_Xml(std::string_view bytes);

// UTF-8 from UTF-16 (without its byte-order mark). Unpaired surrogates and an odd
// last byte become U+FFFD.
std::string Utf16_To_Utf8(std::string_view bytes, bool big_endian);

// UTF-8 from Windows-1252. The five bytes that code page leaves unassigned map to
// the control characters of the same number, as Windows does.
std::string Windows1252_To_Utf8(std::string_view bytes);

}  // namespace qm
