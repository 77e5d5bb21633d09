// The whole compile from arbitrary project files. The input is split at its first two
// NUL bytes into ParGen.xml, DALI_Access.xml and DALI2_Access.xml; an empty part stands
// for a missing file and a part that does not parse stops the compile, as on disk.
// Whatever the files hold, the images keep their sizes and the relations the converter
// relies on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/image/byte_order.h"
#include "core/image/compile.h"
#include "core/image/parameter_block.h"
#include "core/platform/xml_document.h"

namespace {

std::array<std::string_view, 3> Split_Files(std::string_view input) {
  std::array<std::string_view, 3> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t end = i + 1 < parts.size() ? input.find('\0') : std::string_view::npos;
    parts[i] = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return parts;
}

bool Equal(const std::vector<std::uint8_t>& a, std::size_t a_at, const std::vector<std::uint8_t>& b, std::size_t b_at,
           std::size_t count) {
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(a_at),
                    a.begin() + static_cast<std::ptrdiff_t>(a_at + count),
                    b.begin() + static_cast<std::ptrdiff_t>(b_at));
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = Split_Files(std::string_view(reinterpret_cast<const char*>(data), size));
  std::array<std::optional<pugi::xml_document>, 3> docs;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    auto loaded = qm::xml::Load_Buffer(parts[i]);
    if (!loaded) return 0;
    docs[i].emplace(std::move(*loaded));
  }
  const auto present = [&](std::size_t i) { return docs[i] ? &*docs[i] : nullptr; };
  const qm::image::BankImages images = qm::image::Build_Bank_Images({present(0), present(1), present(2)});

  Check(images.Bank.size() == 10496 && images.Esp32_1.size() == 2048 && images.Esp32_2.size() == 8448);
  Check(Equal(images.Bank, 0, images.Esp32_2, 0, 8192));
  Check(Equal(images.Bank, 10240, images.Esp32_2, 8192, 256));
  const std::span<const std::uint8_t> bank_block(images.Bank.data() + 8192, 2048);
  Check(qm::image::Read_Le(bank_block, 2044, 4) == qm::image::Block_Checksum(bank_block));
  Check(qm::image::Read_Le(images.Esp32_1, 2044, 4) == qm::image::Block_Checksum(images.Esp32_1));
  Check(qm::image::Read_Le(bank_block, qm::image::kDali2RuleCount.offset, 4) <= 256);
  Check(std::all_of(images.Bank.begin() + 5120, images.Bank.begin() + 5132, [](std::uint8_t b) { return b == 0; }));
  return 0;
}
