/*
 * Exercises a 2048-byte parameter block from construction to output. Most cases build XML text,
 * let Read_Comm_Parameters copy its values into a fresh block, and then compare the raw bytes at a
 * field's offset, so that position, width, byte order and fallback are checked together. The
 * remaining cases cover the reset contents and Serialise, which copies the block into a larger
 * image and puts a byte sum in the block's last four bytes. Later steps in a test often reuse the
 * same block, so their order matters.
 */
#include "core/image/parameter_block.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/image/byte_order.h"
#include "core/image/image_test_support.h"

namespace qm::image {
namespace {

using test::Bytes;
using test::Document;
using test::Par_Gen_Xml;

// Applies the XML to a newly constructed block, so a value the XML does not set shows either its
// reset default or the reader's fallback. The parsed document is held in a local because the
// reader gets only a raw pointer to it.
ParameterBlock Block_From(const std::string& par_gen_xml) {
  const auto doc = Document(par_gen_xml);
  ParameterBlock block;
  Read_Comm_Parameters(doc.get(), block);
  return block;
}

// Returns the bytes exactly as stored rather than a decoded number, so a value written in the
// wrong byte order or one byte too wide or narrow shows up in the comparison.
std::vector<std::uint8_t> Field_Bytes(const ParameterBlock& block, const ParameterField& field) {
  return Bytes(block.Bytes(), field.offset, field.width);
}

// The reset block is what the converter gets for every field this model leaves alone,
// so each reserved default must sit at its offset in little-endian form.
TEST(ParameterBlockReset, HoldsEveryDefaultAndZeroElsewhere) {
  // No Reset call is needed here: construction alone must already give the default contents.
  const ParameterBlock block;
  const auto bytes = block.Bytes();
  ASSERT_EQ(bytes.size(), 2048U);
  EXPECT_EQ(Read_Le(bytes, 0, 4), 125000U);
  EXPECT_EQ(Read_Le(bytes, 4, 4), 125000U);
  EXPECT_EQ(Read_Le(bytes, 12, 4), 9600U);
  EXPECT_EQ(Read_Le(bytes, 16, 2), 8U);
  EXPECT_EQ(Field_Bytes(block, kIpAddress), (std::vector<std::uint8_t>{192, 168, 2, 205}));
  EXPECT_EQ(Field_Bytes(block, kSubnetMask), (std::vector<std::uint8_t>{255, 255, 255, 0}));
  EXPECT_EQ(Field_Bytes(block, kGatewayAddress), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(Read_Le(bytes, 52, 2), 10000U);
  EXPECT_EQ(Read_Le(bytes, 54, 2), 10001U);
  EXPECT_EQ(Read_Le(bytes, 56, 2), 10001U);
  EXPECT_EQ(Read_Le(bytes, 404, 4), 38400U);
  EXPECT_EQ(bytes[431], 1);
  // The parentheses select the count-and-value constructor: eight bytes that each hold 8.
  EXPECT_EQ(Bytes(bytes, 436, 8), std::vector<std::uint8_t>(8, 8));
  EXPECT_EQ(Read_Le(bytes, 460, 2), 3671U);
  EXPECT_EQ(Read_Le(bytes, 468, 2), 50000U);
  EXPECT_EQ(Read_Le(bytes, 470, 2), 50001U);
  EXPECT_EQ(Read_Le(bytes, 472, 2), 50002U);
  EXPECT_EQ(Read_Le(bytes, 478, 2), 512U);
  EXPECT_EQ(Read_Le(bytes, 1896, 4), 6000U);
  EXPECT_EQ(Read_Le(bytes, 1900, 4), 100U);

  // Marks the bytes that belong to a declared field. The index is not range-checked, so each entry
  // of kParameterFields has to end within the block.
  std::vector<bool> in_field(bytes.size(), false);
  for (const ParameterField& field : kParameterFields) {
    for (std::size_t i = 0; i < field.width; ++i) in_field[field.offset + i] = true;
  }
  // Bytes inside a field are exempt because they may carry a default. A non-zero default that no
  // entry of kParameterFields covers fails here, so a new default needs its field declared as
  // well.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!in_field[i]) {
      EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
  }
}

TEST(ParameterBlockReset, UndoesEveryChange) {
  ParameterBlock block;
  // A copy, so the later read cannot alter the reference contents.
  const std::vector<std::uint8_t> fresh(block.Bytes().begin(), block.Bytes().end());
  Read_Comm_Parameters(Document(Par_Gen_Xml({{"MTCPs_IP1", "1"}, {"DALI_ENABLE_DALI_2", "1"}})).get(), block);
  block.Reset();
  EXPECT_EQ(std::vector<std::uint8_t>(block.Bytes().begin(), block.Bytes().end()), fresh);
}

TEST(ParameterBlockComm, WithoutFileOnlyTheAddressesChange) {
  ParameterBlock block;
  Read_Comm_Parameters(nullptr, block);
  EXPECT_EQ(block.Integer(kDali2RuleTableAddress), 0x66000U);
  EXPECT_EQ(block.Integer(kFunctionRuleTableAddress), 0x67400U);
  EXPECT_EQ(block.Integer(kDaliDeviceFlagsAddress), 0x68800U);
  EXPECT_EQ(block.Integer(kWebFilesAddress), 0xC0000U);
  EXPECT_EQ(block.Integer(kSerialBaudRate), 0U);
  EXPECT_EQ(block.Integer(kSerialIdBoard), 0U);
  EXPECT_EQ(block.Integer(kSerialRs232), 0U);
  EXPECT_EQ(Field_Bytes(block, kSoftwareVersionText), std::vector<std::uint8_t>(8, 0));
  EXPECT_EQ(Field_Bytes(block, kIpAddress), (std::vector<std::uint8_t>{192, 168, 2, 205}));
}

// One row of the table: the XML elements to write, the field to look at and the bytes it must then
// hold. An empty element list still gives a document, so such a row tests the fallback.
struct CommCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> elements;
  const ParameterField* field;
  std::vector<std::uint8_t> expected;  // the field's bytes, little-endian
};

// The casts keep the low 8 bits of each shifted value, lowest byte first: 0x30000 becomes {0, 0,
// 3, 0}.
std::vector<std::uint8_t> Le32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}
// For example 4464, which is 0x1170, becomes {0x70, 0x11}.
std::vector<std::uint8_t> Le16(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

// Each value of the communication file with its compiler fallback and its cut to width.
const CommCase kCommCases[] = {
    {"ip octets as typed",
     {{"MTCPs_IP1", "10"}, {"MTCPs_IP2", "1"}, {"MTCPs_IP3", "2"}, {"MTCPs_IP4", "3"}},
     &kIpAddress,
     {10, 1, 2, 3}},
    {"ip fallbacks", {}, &kIpAddress, {192, 168, 0, 10}},
    {"empty ip octet", {{"MTCPs_IP1", ""}}, &kIpAddress, {192, 168, 0, 10}},
    {"octet cut to 8 bits", {{"MTCPs_IP1", "300"}, {"MTCPs_IP2", "-1"}}, &kIpAddress, {44, 255, 0, 10}},
    {"octet with blanks is unusable", {{"MTCPs_IP4", " 7"}}, &kIpAddress, {192, 168, 0, 10}},
    {"octet beyond 32 bits keeps its low 8 bits", {{"MTCPs_IP4", "4294967297"}}, &kIpAddress, {192, 168, 0, 1}},
    {"leading zeros and plus", {{"MTCPs_IP3", "007"}, {"MTCPs_IP4", "+5"}}, &kIpAddress, {192, 168, 7, 5}},
    {"element with child elements is unusable", {{"MTCPs_IP1", "<x>1</x>"}}, &kIpAddress, {192, 168, 0, 10}},
    {"mask fallbacks", {}, &kSubnetMask, {255, 255, 255, 0}},
    {"mask as typed", {{"MTCPs_SUB3", "0"}}, &kSubnetMask, {255, 255, 0, 0}},
    {"gateway missing flag means none", {{"MTCPs_GAT1", "10"}}, &kGatewayAddress, {255, 255, 255, 255}},
    {"gateway flag 0 means none",
     {{"MTCPs_EN_GAT", "0"}, {"MTCPs_GAT1", "10"}, {"MTCPs_GAT2", "0"}, {"MTCPs_GAT3", "0"}, {"MTCPs_GAT4", "1"}},
     &kGatewayAddress,
     {255, 255, 255, 255}},
    {"gateway in use",
     {{"MTCPs_EN_GAT", "1"}, {"MTCPs_GAT1", "10"}, {"MTCPs_GAT2", "0"}, {"MTCPs_GAT3", "0"}, {"MTCPs_GAT4", "1"}},
     &kGatewayAddress,
     {10, 0, 0, 1}},
    {"gateway flag yes keeps octets",
     {{"MTCPs_EN_GAT", "yes"}, {"MTCPs_GAT4", "9"}},
     &kGatewayAddress,
     {192, 168, 0, 9}},
    {"gateway flag empty keeps fallback octets", {{"MTCPs_EN_GAT", ""}}, &kGatewayAddress, {192, 168, 0, 1}},
    {"serial 0 is RS232", {{"SERIAL_SERIAL", "0"}}, &kSerialRs232, Le32(1)},
    {"serial 1 is RS485", {{"SERIAL_SERIAL", "1"}}, &kSerialRs232, Le32(0)},
    {"serial 01 is RS485", {{"SERIAL_SERIAL", "01"}}, &kSerialRs232, Le32(0)},
    {"serial missing is RS485", {}, &kSerialRs232, Le32(0)},
    {"rate 0", {{"SERIAL_BAUDRATE", "0"}}, &kSerialBaudRate, Le32(1200)},
    {"rate 1", {{"SERIAL_BAUDRATE", "1"}}, &kSerialBaudRate, Le32(2400)},
    {"rate 2", {{"SERIAL_BAUDRATE", "2"}}, &kSerialBaudRate, Le32(4800)},
    {"rate 3", {{"SERIAL_BAUDRATE", "3"}}, &kSerialBaudRate, Le32(9600)},
    {"rate 4", {{"SERIAL_BAUDRATE", "4"}}, &kSerialBaudRate, Le32(19200)},
    {"rate 5 is 37400", {{"SERIAL_BAUDRATE", "5"}}, &kSerialBaudRate, Le32(37400)},
    {"rate 6", {{"SERIAL_BAUDRATE", "6"}}, &kSerialBaudRate, Le32(57600)},
    {"rate 7", {{"SERIAL_BAUDRATE", "7"}}, &kSerialBaudRate, Le32(115200)},
    {"rate -1", {{"SERIAL_BAUDRATE", "-1"}}, &kSerialBaudRate, Le32(115200)},
    {"rate 8", {{"SERIAL_BAUDRATE", "8"}}, &kSerialBaudRate, Le32(115200)},
    {"rate abc", {{"SERIAL_BAUDRATE", "abc"}}, &kSerialBaudRate, Le32(115200)},
    {"rate missing", {}, &kSerialBaudRate, Le32(115200)},
    {"parity as typed", {{"SERIAL_PARITY", "2"}}, &kSerialParity, {2}},
    {"parity fallback", {{"SERIAL_PARITY", "x"}}, &kSerialParity, {0}},
    {"parity cut to 8 bits", {{"SERIAL_PARITY", "258"}}, &kSerialParity, {2}},
    {"id board 0 is kept", {{"SERIAL_ID_BOARD", "0"}}, &kSerialIdBoard, Le32(0)},
    {"id board fallback", {}, &kSerialIdBoard, Le32(1)},
    {"id board whole 32 bits", {{"SERIAL_ID_BOARD", "-1"}}, &kSerialIdBoard, Le32(0xFFFFFFFF)},
    {"console port fallback", {}, &kDaliConsolePort, Le16(10001)},
    {"console port cut to 16 bits", {{"DALI_CONSOLE_PORT", "70000"}}, &kDaliConsolePort, Le16(4464)},
    {"console port -1", {{"DALI_CONSOLE_PORT", "-1"}}, &kDaliConsolePort, Le16(65535)},
    {"both DALI options", {{"DALI_DISABLE_SCAN", "1"}, {"DALI_ENABLE_DALI_2", "1"}}, &kDaliOptionFlags, Le32(0x30000)},
    {"scan disabled only", {{"DALI_DISABLE_SCAN", "1"}, {"DALI_ENABLE_DALI_2", "Y"}}, &kDaliOptionFlags, Le32(0x10000)},
    {"DALI-2 only", {{"DALI_ENABLE_DALI_2", "1"}}, &kDaliOptionFlags, Le32(0x20000)},
    {"options missing", {}, &kDaliOptionFlags, Le32(0)},
    {"version text", {}, &kSoftwareVersionText, {0x31, 0x2E, 0x31, 0x30, 0x35, 0, 0, 0}},
};

TEST(ParameterBlockComm, EachValueWithItsFallbackAndWidth) {
  for (const CommCase& c : kCommCases) {
    // A fresh block for each row, so no row sees values left by the one before.
    const ParameterBlock block = Block_From(Par_Gen_Xml(c.elements));
    EXPECT_EQ(Field_Bytes(block, *c.field), c.expected) << c.what;
  }
}

TEST(ParameterBlockComm, FirstOfTwoElementsCountsAndOrderDoesNotMatter) {
  // The second MTCPs_IP1 is ignored, so the first octet is 1 and not 2. Octets 2 and 3 are not
  // given and fall back to 168 and 0.
  const ParameterBlock block = Block_From(Par_Gen_Xml({{"MTCPs_IP4", "4"}, {"MTCPs_IP1", "1"}, {"MTCPs_IP1", "2"}}));
  EXPECT_EQ(Field_Bytes(block, kIpAddress), (std::vector<std::uint8_t>{1, 168, 0, 4}));
}

// The root is the first top-level node whatever its name; a declaration or comment
// ahead of the element leaves every value at its fallback, as the window reads it.
TEST(ParameterBlockComm, RootIsTheFirstTopLevelNode) {
  const ParameterBlock renamed = Block_From("<Other><MTCPs_IP1>9</MTCPs_IP1></Other>");
  EXPECT_EQ(renamed.Bytes()[kIpAddress.offset], 9);
  const ParameterBlock declared =
      Block_From("<?xml version=\"1.0\"?><!-- note --><Par_Gen><MTCPs_IP1>8</MTCPs_IP1></Par_Gen>");
  EXPECT_EQ(declared.Bytes()[kIpAddress.offset], 192);
}

TEST(ParameterBlockChecksum, SumsBytesBeforeTheChecksumOnly) {
  ParameterBlock block;
  std::vector<std::uint8_t> image(2048);
  // Serialise returns the position just after the block, here 0 + 2048.
  ASSERT_EQ(block.Serialise(image, 0), 2048U);
  const std::uint32_t base = Read_Le(image, 2044, 4);
  EXPECT_EQ(base, Block_Checksum(block.Bytes()));

  // One byte raised by one raises the sum by one; the checksum field is not summed.
  block.Set_Integer(kSerialParity, 7);
  // The parity byte was 0 before, so storing 7 must raise the sum by exactly 7.
  block.Serialise(image, 0);
  EXPECT_EQ(Read_Le(image, 2044, 4), base + 7);
  // Fills the stored checksum field with ones. If these bytes were summed, the result would grow
  // by 4 * 255 = 1020; instead the output carries the computed sum in their place.
  block.Set_Integer(kBlockChecksum, 0xFFFFFFFF);
  block.Serialise(image, 0);
  EXPECT_EQ(Read_Le(image, 2044, 4), base + 7);
}

TEST(ParameterBlockChecksum, LargestSumFits) {
  const std::vector<std::uint8_t> all_ones(2048, 0xFF);
  // The first 2044 bytes count and the last four do not: 2044 * 255 = 521220, far below the 32-bit
  // limit.
  EXPECT_EQ(Block_Checksum(all_ones), 521220U);
}

TEST(ParameterBlockSerialise, RefusesABufferTooSmall) {
  ParameterBlock block;
  // One byte short of a block. The 0xAA fill shows whether anything was written before the
  // refusal.
  std::vector<std::uint8_t> image(2047, 0xAA);
  EXPECT_EQ(block.Serialise(image, 0), 0U);
  EXPECT_EQ(image, std::vector<std::uint8_t>(2047, 0xAA));
  std::vector<std::uint8_t> larger(4096);
  // A refusal returns the start position unchanged: 3000 + 2048 = 5048 would pass the end at 4096.
  // Starting at 2048 the block ends exactly at 4096, which is allowed.
  EXPECT_EQ(block.Serialise(larger, 3000), 3000U);
  EXPECT_EQ(block.Serialise(larger, 2048), 4096U);
}

}  // namespace
}  // namespace qm::image
