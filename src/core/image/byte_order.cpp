/*
 * Appends byte runs and zero fill at the writer's position, reserving each run whole before
 * touching the buffer, so a refused run changes neither bytes nor position.
 */
#include "core/image/byte_order.h"

#include <algorithm>

namespace qm::image {

void LittleEndianWriter::Put_Bytes(std::span<const std::uint8_t> bytes) {
  if (!Reserve(bytes.size())) return;
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
  position_ += bytes.size();
}

void LittleEndianWriter::Put_Zeros(std::size_t count) {
  if (!Reserve(count)) return;
  std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(position_), count, std::uint8_t{0});
  position_ += count;
}

}  // namespace qm::image
