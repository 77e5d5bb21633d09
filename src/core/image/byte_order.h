#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::image {

// Writes little-endian (low byte first) values into a fixed buffer from a position on.
// A value that would not fit entirely is not written at all and the writer remembers
// the refusal, so a section can never run past the buffer it is given.
class LittleEndianWriter {
 public:
  LittleEndianWriter(std::span<std::uint8_t> buffer, std::size_t position) : buffer_(buffer), position_(position) {}

  void Put_U8(std::uint8_t value) { Put(value, 1); }
  void Put_U16(std::uint16_t value) { Put(value, 2); }
  void Put_U32(std::uint32_t value) { Put(value, 4); }
  // IEEE 754 single precision, little-endian like the integers.
  void Put_F32(float value) { Put_U32(std::bit_cast<std::uint32_t>(value)); }
  void Put_Bytes(std::span<const std::uint8_t> bytes);
  void Put_Zeros(std::size_t count);

  std::size_t Position() const { return position_; }
  // False once any value has been refused.
  bool Ok() const { return ok_; }

 private:
  bool Reserve(std::size_t count) {
    if (!ok_ || position_ > buffer_.size() || buffer_.size() - position_ < count) ok_ = false;
    return ok_;
  }
  void Put(std::uint32_t value, std::size_t width) {
    if (!Reserve(width)) return;
    for (std::size_t i = 0; i < width; ++i) buffer_[position_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
    position_ += width;
  }

  std::span<std::uint8_t> buffer_;
  std::size_t position_;
  bool ok_ = true;
};

// Little-endian reads from a byte span; a read past the end yields 0. In the header, so
// that the decoders' reads of fixed widths are unrolled where they are made.
inline std::uint32_t Read_Le(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  if (offset > bytes.size() || bytes.size() - offset < width) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

inline float Read_F32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(Read_Le(bytes, offset, 4));
}

}  // namespace qm::image
