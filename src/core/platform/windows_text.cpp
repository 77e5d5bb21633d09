/*
 * Turns Windows error codes into readable text and converts between UTF-8 and UTF-16. Both
 * conversions call the system twice, once for the size and once to fill a string of that size.
 */
#include "core/platform/windows_text.h"

#include <windows.h>

#include "core/base/number_text.h"

namespace qm::windows {

std::string Error_Text(unsigned long code) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and puts its address in `text`, hence the cast and the
  // LocalFree below.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = length > 0 ? Utf8_Text(std::wstring_view(text, length)) : std::string();
  if (text != nullptr) ::LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) result.pop_back();
  // A code the system has no text for still gives a message, such as "error 12345".
  return result.empty() ? "error " + text::Whole_Text(code) : result;
}

std::wstring Wide_Text(std::string_view utf8) {
  // The system call reports a length of zero as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8_Text(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace qm::windows
