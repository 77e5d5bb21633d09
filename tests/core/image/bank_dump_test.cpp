/*
 * Compiles the sample project into its three bank images and checks how Describe_Bank_File turns
 * their bytes into a tree of DumpNode. Size decides which file it is, and the tree then holds
 * decoded fields, tables, the checksum verdict and a count of reserved bytes that are set. Several
 * tests alter single bytes of a compiled image first. The last two build trees by hand and check
 * Render_Json and Render_Text without a bank file.
 */
#include "core/image/bank_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/image/compile.h"
#include "core/image/parameter_block.h"

namespace qm::image {

using json::DumpNode;

namespace {

const std::filesystem::path kSample = std::filesystem::path(QM_TEST_DATA_DIR) / "image" / "sample_project";

// Searches the members in order and returns a reference into the node, so the tree must outlive
// the result. A missing key records a failure and yields an empty object; it is static so that the
// reference stays valid, and a further lookup on it fails in the same way instead of crashing.
const DumpNode& Member(const DumpNode& node, const std::string& key) {
  for (const auto& [name, value] : node.members()) {
    if (name == key) return value;
  }
  ADD_FAILURE() << "no member " << key;
  static const DumpNode kNone = DumpNode::Object();
  return kNone;
}

// Compiles anew at each call, so a test may change the bytes it gets without touching another's.
// If the compile fails, the failure is recorded and empty images are returned.
BankImages Sample_Images() {
  Result<BankImages> images = Compile_Configuration(Project_Files_In(kSample));
  EXPECT_TRUE(images.ok()) << images.message();
  return images ? std::move(*images) : BankImages();
}

TEST(DescribeBankFile, RecognisesTheThreeFilesBySize) {
  const BankImages images = Sample_Images();
  struct Case {
    const std::vector<std::uint8_t>* bytes;
    const char* name;
    bool has_block, has_tables;
  };
  const Case cases[] = {{&images.Bank, "bank.bin", true, true},
                        {&images.Esp32_1, "bank_ESP32_1.bin", true, false},
                        {&images.Esp32_2, "bank_ESP32_2.bin", false, true}};
  for (const Case& c : cases) {
    const auto description = Describe_Bank_File(*c.bytes);
    ASSERT_TRUE(description.has_value()) << c.name;
    EXPECT_TRUE(description->checksum_ok) << c.name;
    EXPECT_EQ(Member(description->tree, "file").scalar(), c.name);
    std::vector<std::string> keys;
    for (const auto& member : description->tree.members()) keys.push_back(member.first);
    // Counting, rather than searching, also catches a section that was added twice.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "parameter_block"), c.has_block ? 1 : 0) << c.name;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "dali2_rules"), c.has_tables ? 1 : 0) << c.name;
    EXPECT_EQ(Member(description->tree, "reserved_nonzero_bytes").scalar(), "0") << c.name;
  }
  // Only an exact size is recognised; a buffer of another length gives no description at all, not
  // a partial one.
  for (const std::size_t size : {0, 100, 2047, 2049, 8447, 10497}) {
    EXPECT_FALSE(Describe_Bank_File(std::vector<std::uint8_t>(size)).has_value()) << size;
  }
}

// Every field of the block is shown by its table name, decoded by its kind.
TEST(DescribeBankFile, ParameterFieldsByName) {
  const auto description = Describe_Bank_File(Sample_Images().Esp32_1);
  const DumpNode& block = Member(description->tree, "parameter_block");
  const DumpNode& fields = Member(block, "fields");
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  // The loop then also fixes the order of the fields.
  ASSERT_EQ(fields.members().size(), kParameterFields.size());
  for (std::size_t i = 0; i < kParameterFields.size(); ++i) {
    EXPECT_EQ(fields.members()[i].first, kParameterFields[i].name);
  }
  EXPECT_EQ(Member(fields, "IpAddress").scalar(), "10.1.2.3");
  EXPECT_EQ(Member(fields, "SerialBaudRate").scalar(), "37400");
  EXPECT_EQ(Member(fields, "SoftwareVersionText").scalar(), "1.105");
  EXPECT_EQ(Member(fields, "Dali2RuleTableAddress").scalar(), "0x00310000");
  EXPECT_EQ(Member(fields, "Reserved_0436").scalar(), "08 08 08 08 08 08 08 08");
  EXPECT_EQ(Member(block, "address_layout").scalar(), "ESP32");
  EXPECT_EQ(Member(Member(block, "checksum"), "status").scalar(), "ok");
  EXPECT_EQ(Member(block, "dali_options").items().size(), 2U);
}

TEST(DescribeBankFile, ReportsADamagedChecksum) {
  std::vector<std::uint8_t> bank = Sample_Images().Bank;
  // Flipping a bit changes the byte whatever it held, while storing a fixed value might leave it,
  // and the checksum, as they were.
  bank[8192 + 100] ^= 0x01;
  const auto description = Describe_Bank_File(bank);
  // A damaged image is still described in full; only the flag and the status text tell of the
  // mismatch.
  ASSERT_TRUE(description.has_value());
  EXPECT_FALSE(description->checksum_ok);
  EXPECT_EQ(Member(Member(Member(description->tree, "parameter_block"), "checksum"), "status").scalar(), "MISMATCH");
}

TEST(DescribeBankFile, RulesFunctionsAndFlagsOfTheSample) {
  const auto description = Describe_Bank_File(Sample_Images().Bank);
  const DumpNode& rules = Member(description->tree, "dali2_rules");
  ASSERT_EQ(rules.items().size(), 2U);
  EXPECT_EQ(Member(rules.items()[0], "packed_word").scalar(), "0x20044502");
  EXPECT_EQ(Member(rules.items()[0], "type").scalar(), "Push Button");
  EXPECT_EQ(Member(rules.items()[0], "two_byte_value").scalar(), "true");
  EXPECT_EQ(Member(rules.items()[1], "type").scalar(), "Led Lamp");

  const DumpNode& functions = Member(description->tree, "function_rules");
  ASSERT_EQ(functions.items().size(), 2U);
  // The first row shown is entry 1, not 0, because entry 0 of the function table stays empty.
  EXPECT_EQ(Member(functions.items()[0], "entry").scalar(), "1");
  EXPECT_EQ(Member(functions.items()[0], "function").scalar(), "Dim Up");
  EXPECT_EQ(Member(functions.items()[1], "value").scalar(), "6");
  EXPECT_EQ(Member(functions.items()[1], "channel").scalar(), "DALI Broadcast");

  const DumpNode& flags = Member(description->tree, "device_flags");
  ASSERT_EQ(flags.items().size(), 2U);
  EXPECT_EQ(Member(flags.items()[1], "channel_code").scalar(), "63");
  EXPECT_EQ(Member(flags.items()[1], "flags").items().size(), 3U);
}

TEST(DescribeBankFile, CountsReservedBytesThatAreSet) {
  std::vector<std::uint8_t> esp32_2 = Sample_Images().Esp32_2;
  // The unaltered image counts 0, as the first test checks, so the expected 3 is exactly these
  // bytes: one among the rules, one in the function table at 5120 and one in the flags section at
  // 8192.
  esp32_2[15] = 1;          // reserved byte of rule entry 0
  esp32_2[5120 + 3] = 1;    // function entry 0 must stay empty
  esp32_2[8192 + 200] = 1;  // tail of the flags section
  const auto description = Describe_Bank_File(esp32_2);
  EXPECT_EQ(Member(description->tree, "reserved_nonzero_bytes").scalar(), "3");
}

TEST(DescribeBankFile, UnreadableTextAndOddFloatsStayRenderable) {
  std::vector<std::uint8_t> block = Sample_Images().Esp32_1;
  // Replaces the "1" that begins "1.105" with a control character. The field can then no longer be
  // shown as text, so all its eight bytes appear in hex, the zero padding included.
  block[kSoftwareVersionText.offset] = 0x07;
  const auto description = Describe_Bank_File(block);
  EXPECT_EQ(Member(Member(Member(description->tree, "parameter_block"), "fields"), "SoftwareVersionText").scalar(),
            "07 2E 31 30 35 00 00 00");
  // JSON has no number for NaN, so the node must become text for the output to stay parsable.
  EXPECT_EQ(DumpNode::Number(std::numeric_limits<float>::quiet_NaN()).kind(), DumpNode::Kind::Text);
  EXPECT_EQ(DumpNode::Number(-std::numeric_limits<float>::infinity()).scalar(), "-inf");
  EXPECT_EQ(DumpNode::Number(2.5F).scalar(), "2.5");
}

TEST(DumpTree, JsonEscapesEveryAwkwardCharacter) {
  DumpNode root = DumpNode::Object();
  root.Add("text", DumpNode::Text(std::string("a\"b\\c\n\x01\xE9", 8)))
      .Add("list", DumpNode::Array().Push(DumpNode::Number(std::uint64_t{1})).Push(DumpNode::Bool(false)))
      .Add("empty", DumpNode::Array())
      .Add("nested", DumpNode::Object().Add("k", DumpNode::Text("v")));
  EXPECT_EQ(Render_Json(root),
            "{\n"
            "  \"text\": \"a\\\"b\\\\c\\n\\u0001\\u00e9\",\n"
            "  \"list\": [\n    1,\n    false\n  ],\n"
            "  \"empty\": [],\n"
            "  \"nested\": {\n    \"k\": \"v\"\n  }\n"
            "}\n");
}

TEST(DumpTree, TextForm) {
  // Nested objects are indented by two blanks, but an object inside a list is put on one line
  // after a dash, its own list in brackets, so that a table row takes one line. An empty list is
  // written as [] beside its key.
  DumpNode root = DumpNode::Object();
  root.Add("file", DumpNode::Text("bank.bin"))
      .Add("block", DumpNode::Object().Add("size", DumpNode::Number(std::uint64_t{2048})))
      .Add("rows", DumpNode::Array().Push(
                       DumpNode::Object()
                           .Add("entry", DumpNode::Number(std::uint64_t{1}))
                           .Add("flags", DumpNode::Array().Push(DumpNode::Text("a")).Push(DumpNode::Text("b")))))
      .Add("none", DumpNode::Array());
  EXPECT_EQ(Render_Text(root), "file: bank.bin\nblock:\n  size: 2048\nrows:\n  - entry: 1, flags: [a, b]\nnone: []\n");
}

}  // namespace
}  // namespace qm::image
