// Language files are outside input: any bytes must read without a crash, give valid
// UTF-8 texts, keep the table at its size, and survive the written form unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/i18n/language_file.h"
#include "core/i18n/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qm::UiStrings strings;
  qm::Read_Lang_Text(strings, qm::Decode_Language_Bytes(bytes));

  qm::UiStrings reread;
  qm::Read_Lang_Text(reread, qm::Lang_File_Text(strings));
  for (int index = 0; index < qm::UiStrings::Lang_Str_Count; ++index) {
    if (!qm::Is_Valid_Utf8(strings[index]) || reread[index] != strings[index]) std::abort();
  }
  return 0;
}
