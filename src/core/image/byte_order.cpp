#include "core/image/byte_order.h"

#include <algorithm>
#include <bit>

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

std::uint32_t Read_Le(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  if (offset > bytes.size() || bytes.size() - offset < width) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

float Read_F32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(Read_Le(bytes, offset, 4));
}

}  // namespace qm::image
