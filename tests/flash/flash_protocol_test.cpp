// The flash protocol shared by the updater and the simulator.

#include "flash/flash_protocol.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/flash_packets.h"

namespace qm {
namespace {

using flash::Packet;

TEST(FlashProtocol, PacketsSurviveEncodingAndMalformedOnesAreRefused) {
  const Packet write = test::Flash_Request(flash::Type::Write, 0x110000, 3, {1, 2, 3});
  const std::vector<std::uint8_t> bytes = flash::Encode(write);
  ASSERT_EQ(bytes.size(), flash::kHeaderSize + 3);
  EXPECT_EQ(bytes[6], 0x04) << "little-endian sequence";
  EXPECT_EQ(bytes[12], 0x11) << "little-endian address";
  const auto decoded = flash::Decode(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->sequence, write.sequence);
  EXPECT_EQ(decoded->address, write.address);
  EXPECT_EQ(decoded->target, flash::Target::Esp32);
  EXPECT_EQ(decoded->data, write.data);

  const auto broken = [&bytes](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> copy = bytes;
    copy[at] = value;
    return copy;
  };
  const std::vector<std::vector<std::uint8_t>> refused = {
      {},
      std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10),  // short header
      std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),     // data shorter than its length
      broken(0, 'X'),                                                // magic
      broken(2, 0x04),                                               // unknown type
      broken(3, 2),                                                  // unknown target
      broken(4, 9),                                                  // unknown status
      flash::Encode(test::Flash_Request(flash::Type::Read, 0, 16, {1})),         // a read request carries no data
      flash::Encode(test::Flash_Request(flash::Type::Write, 0, 2000, std::vector<std::uint8_t>(2000))),  // above one chunk
  };
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_FALSE(flash::Decode(refused[i])) << "case " << i;
}

}  // namespace
}  // namespace qm
