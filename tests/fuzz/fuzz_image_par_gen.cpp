// The compiler's reader of the communication parameter file on arbitrary bytes: it may
// take any value, but never writes outside the parameter block's fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/image/parameter_block.h"
#include "core/platform/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto doc = qm::xml::Load_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  qm::image::ParameterBlock block;
  qm::image::Read_Comm_Parameters(&*doc, block);

  std::vector<bool> in_field(qm::image::kParameterBlockSize, false);
  for (const qm::image::ParameterField& field : qm::image::kParameterFields) {
    for (std::size_t i = 0; i < field.width; ++i) in_field[field.offset + i] = true;
  }
  for (std::size_t i = 0; i < in_field.size(); ++i) {
    if (!in_field[i] && block.Bytes()[i] != 0) std::abort();
  }
  std::vector<std::uint8_t> image(qm::image::kParameterBlockSize);
  if (block.Serialise(image, 0) != image.size()) std::abort();
  return 0;
}
