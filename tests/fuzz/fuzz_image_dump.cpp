// The bank file decoder of quillmere-cli dump on arbitrary contents: the input is cut or
// zero-padded to one of the three bank file sizes (chosen by its first byte), decoded and
// rendered both ways; the JSON form must stay plain ASCII whatever the bytes hold.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/image/bank_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::array<std::size_t, 3> kSizes{10496, 2048, 8448};
  std::vector<std::uint8_t> file(kSizes[data[0] % kSizes.size()], 0);
  std::copy_n(data + 1, std::min(size - 1, file.size()), file.begin());

  const auto description = qm::image::Describe_Bank_File(file);
  if (!description) std::abort();
  const std::string json = qm::json::Render_Json(description->tree);
  const std::string text = qm::json::Render_Text(description->tree);
  if (json.empty() || text.empty()) std::abort();
  for (const char c : json) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  return 0;
}
