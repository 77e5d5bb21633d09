// The compiler's reader of the DALI device file on arbitrary bytes: only the words of
// the 64 short addresses can be set, and only with the five known bits.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/image/dali_sections.h"
#include "core/image/parameter_block.h"
#include "core/platform/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto doc = qm::xml::Load_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  qm::image::DaliSections sections;
  qm::image::ParameterBlock block;
  qm::image::Read_Device_Flags(&*doc, sections, block);

  constexpr std::uint16_t kKnownBits = 0x8000 | 0x0010 | 0x0008 | 0x0004 | 0x0001;
  for (std::size_t word = 0; word < sections.device_flags.size(); ++word) {
    const std::uint16_t flags = sections.device_flags[word];
    if ((flags & ~kKnownBits) != 0 || (word >= qm::image::kDaliDevices && flags != 0)) std::abort();
  }
  std::vector<std::uint8_t> section(qm::image::kDeviceFlagsSize);
  if (qm::image::Serialise_Device_Flags(sections, section, 0) != section.size()) std::abort();
  return 0;
}
