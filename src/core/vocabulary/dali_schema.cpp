/*
 * Builds the element names of the device file and reads them back, so that a name built for a
 * device from 0 to 63 parses to the same pair.
 */
#include "core/vocabulary/dali_schema.h"

#include "core/base/number_text.h"

namespace qm::dali {

std::string Device_Element_Name(int device, DeviceElement element) {
  return std::string(kDeviceElementPrefix) + text::Whole_Text(device) + std::string(kDeviceElementSuffixes[element]);
}

std::optional<DeviceElementName> Parse_Device_Element_Name(std::string_view name) {
  if (!name.starts_with(kDeviceElementPrefix)) return std::nullopt;
  name.remove_prefix(kDeviceElementPrefix.size());
  std::size_t digits = 0;
  int device = 0;
  // A fourth digit is left to the suffix, which then matches none.
  while (digits < name.size() && digits < 3 && name[digits] >= '0' && name[digits] <= '9') {
    device = device * 10 + (name[digits] - '0');
    ++digits;
  }
  // "0" passes, while "07" and "64" are refused, so each element has one spelling.
  if (digits == 0 || (digits > 1 && name[0] == '0') || device >= kDeviceCount) return std::nullopt;
  const std::string_view suffix = name.substr(digits);
  for (std::size_t element = 0; element < kDeviceElementSuffixes.size(); ++element) {
    if (suffix == kDeviceElementSuffixes[element])
      return DeviceElementName{device, static_cast<DeviceElement>(element)};
  }
  return std::nullopt;
}

}  // namespace qm::dali
