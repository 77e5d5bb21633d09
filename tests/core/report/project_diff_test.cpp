#include "core/report/project_diff.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/image/bank_dump.h"
#include "core/image/compile.h"
#include "core/image/dali_sections.h"
#include "core/report/project_content.h"
#include "support/project_copies.h"

namespace qm::report {
namespace {

using test::ProjectCopies;

std::vector<std::string> Paths(const std::vector<Difference>& differences) {
  std::vector<std::string> paths;
  for (const Difference& d : differences) paths.push_back(d.path);
  return paths;
}

bool Has(const std::vector<Difference>& differences, const std::string& path, const std::string& before,
         const std::string& after) {
  return std::find(differences.begin(), differences.end(), Difference{path, before, after}) != differences.end();
}

struct ProjectCase {
  const char* name;
  std::vector<ProjectCopies::Edit> edits;
  std::vector<std::string> image_paths;  // every image difference, in order
  std::vector<std::string> file_paths;   // every file difference, in order
};

class ProjectDiff : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectDiff, FindsExactlyTheChangedValuesInImageAndFiles) {
  ProjectCopies copies;
  const Result<DiffResult> diffed = Diff_Projects(copies.Copy("a"), copies.Copy("b", GetParam().edits));
  ASSERT_TRUE(diffed.ok()) << diffed.message();
  const DiffResult& result = *diffed;
  EXPECT_EQ(Paths(result.image), GetParam().image_paths);
  EXPECT_EQ(Paths(result.files), GetParam().file_paths);
  EXPECT_EQ(result.Equal(), GetParam().image_paths.empty() && GetParam().file_paths.empty());
  ASSERT_EQ(result.checksums.size(), 3U);
  const bool bank_same = result.checksums[0][0] == result.checksums[0][1];
  EXPECT_EQ(bank_same, std::none_of(result.image.begin(), result.image.end(),
                                    [](const Difference& d) { return d.path.starts_with("bank.bin:"); }));
}

const char* kRow1 =
    R"(<row Enable="Y" DeviceSensor="Sensor" Type="Push Button" ChannelNumber="5" Instance="2" Command="0" TimeSend="100" TimeOut="5000" Function="1 - Hall up" Position="10" NumBytes="2" Mnemonic="Hall button"/>)";
const char* kRow3 =
    R"(<row Enable="Y" DeviceSensor="Device" Type="Led Lamp" ChannelNumber="0" Instance="0" Command="3" TimeSend="0" TimeOut="0" Function="2 - All on" Position="3" NumBytes="1" Mnemonic="Lamp"/>)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectDiff,
    ::testing::Values(
        ProjectCase{"Identical", {}, {}, {}},
        ProjectCase{"OneFieldChanged",
                    {{"ParGen.xml", "<DALI_CONSOLE_PORT>10002<", "<DALI_CONSOLE_PORT>10003<"}},
                    {"bank.bin:parameter_block.fields.DaliConsolePort", "bank.bin:parameter_block.fields.BlockChecksum",
                     "bank.bin:parameter_block.checksum.stored", "bank.bin:parameter_block.checksum.computed",
                     "bank_ESP32_1.bin:parameter_block.fields.DaliConsolePort",
                     "bank_ESP32_1.bin:parameter_block.fields.BlockChecksum",
                     "bank_ESP32_1.bin:parameter_block.checksum.stored",
                     "bank_ESP32_1.bin:parameter_block.checksum.computed"},
                    {"ParGen.console_port"}},
        ProjectCase{"FunctionRenamed", {{"DALI2_Access.xml", "Mnemonic=\"All on\"", "Mnemonic=\"All lights\""}}, {},
                    {"functions[2].Mnemonic"}},
        ProjectCase{"DeviceDisabled",
                    {{"DALI_Access.xml", "<DALI_ID_DEVICE_0>1<", "<DALI_ID_DEVICE_0>0<"}},
                    {"bank.bin:device_flags[0].word", "bank.bin:device_flags[0].flags",
                     "bank_ESP32_2.bin:device_flags[0].word", "bank_ESP32_2.bin:device_flags[0].flags"},
                    {"devices[0].enable"}},
        // Blanks and letter case where the window's check ignores them: the image is the same.
        ProjectCase{"BlanksAndCaseOnly",
                    {{"DALI2_Access.xml", "DeviceSensor=\"Device\" Type=\"Led Lamp\"",
                      "DeviceSensor=\" Device \" Type=\"led lamp \""}},
                    {},
                    {"rules[3].DeviceSensor", "rules[3].Type"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectDiffCases, RuleMovedShowsTheEntriesThatChangedPlace) {
  ProjectCopies copies;
  const auto a = copies.Copy("a");
  // Rule 3 moves to the top: the enabled rules swap their entries in the image.
  const auto b = copies.Copy("b", {{"DALI2_Access.xml", kRow3, ""}, {"DALI2_Access.xml", kRow1, std::string(kRow3) + kRow1}});
  const Result<DiffResult> diffed = Diff_Projects(a, b);
  ASSERT_TRUE(diffed.ok()) << diffed.message();
  const DiffResult& result = *diffed;
  EXPECT_TRUE(Has(result.image, "bank.bin:dali2_rules[0].type", "Push Button", "Led Lamp"));
  EXPECT_TRUE(Has(result.image, "bank.bin:dali2_rules[1].type", "Led Lamp", "Push Button"));
  EXPECT_TRUE(Has(result.files, "rules[1].Mnemonic", "Hall button", "Lamp"));
  EXPECT_TRUE(Has(result.files, "rules[3].Mnemonic", "Lamp", "Unused"));
}

TEST(ProjectDiffCases, AnUnreadableProjectFileIsAnError) {
  ProjectCopies copies;
  const auto b = copies.Copy("b", {{"ParGen.xml", "</Par_Gen>", ""}});
  const Result<DiffResult> diffed = Diff_Projects(copies.Copy("a"), b);
  EXPECT_FALSE(diffed);
  EXPECT_NE(diffed.message().find("ParGen.xml"), std::string::npos) << diffed.message();
  EXPECT_FALSE(Diff_Projects(copies.Copy("c"), copies.Root() / "missing"));
}

class BankFileDiff : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjectCopies copies;
    Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(copies.Copy("a")));
    ASSERT_TRUE(compiled.ok()) << compiled.message();
    images_ = std::move(*compiled);
  }
  image::BankImages images_;
};

TEST_F(BankFileDiff, OneFlippedByteNamesTheFieldAndTheChecksumMismatch) {
  std::vector<std::uint8_t> flipped = images_.Bank;
  flipped[8192 + 56] ^= 0x01;  // low byte of DaliConsolePort in the parameter block
  const Result<DiffResult> diffed = Diff_Bank_Files(images_.Bank, flipped);
  ASSERT_TRUE(diffed.ok()) << diffed.message();
  const DiffResult& result = *diffed;
  EXPECT_TRUE(Has(result.image, "parameter_block.fields.DaliConsolePort", "10002", "10003"));
  EXPECT_TRUE(Has(result.image, "parameter_block.checksum.status", "ok", "MISMATCH"));
  ASSERT_EQ(result.checksums.size(), 1U);
  EXPECT_NE(result.checksums[0][0].crc32, result.checksums[0][1].crc32);
  EXPECT_FALSE(result.Equal());
  const std::string text = Render_Diff_Text(result);
  EXPECT_NE(text.find("parameter_block.fields.DaliConsolePort: 10002 -> 10003"), std::string::npos) << text;
  EXPECT_NE(text.find("(differ)"), std::string::npos) << text;
}

TEST_F(BankFileDiff, AFlippedReservedByteStillCounts) {
  std::vector<std::uint8_t> flipped = images_.Esp32_2;
  flipped[15] = 0x40;  // the reserved byte of the first rule entry
  const Result<DiffResult> diffed = Diff_Bank_Files(images_.Esp32_2, flipped);
  ASSERT_TRUE(diffed.ok()) << diffed.message();
  const DiffResult& result = *diffed;
  EXPECT_TRUE(Has(result.image, "reserved_nonzero_bytes", "0", "1"));
}

TEST_F(BankFileDiff, FilesOfOtherKindsAreRefused) {
  EXPECT_FALSE(Diff_Bank_Files(images_.Bank, images_.Esp32_1));
  const std::vector<std::uint8_t> foreign(100, 0);
  EXPECT_FALSE(Diff_Bank_Files(images_.Bank, foreign));
  const Result<DiffResult> same = Diff_Bank_Files(images_.Bank, images_.Bank);
  ASSERT_TRUE(same.ok());
  EXPECT_TRUE(same->Equal());
}

json::DumpNode Entries(std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> keys_and_values) {
  json::DumpNode entries = json::DumpNode::Array();
  for (const auto& [key, value] : keys_and_values) {
    json::DumpNode entry = json::DumpNode::Object();
    entry.Add("entry", json::DumpNode::Number(key)).Add("v", json::DumpNode::Number(value));
    entries.Push(std::move(entry));
  }
  return entries;
}

// Items that name their entry are matched by it in the order of the numbers, whatever
// order either side lists them in; of two items with one key the later one counts.
TEST(TreeDiff, ItemsAreMatchedByTheirKeyInTheOrderOfTheKeys) {
  json::DumpNode a = json::DumpNode::Object(), b = json::DumpNode::Object();
  a.Add("t", Entries({{3, 1}, {1, 1}}));
  b.Add("t", Entries({{1, 2}, {2, 5}, {1, 3}}));
  std::vector<Difference> found;
  Diff_Trees(a, b, "", found);
  const std::vector<Difference> expected{{"t[1].v", "1", "3"},
                                         {"t[2]", std::nullopt, "entry: 2, v: 5"},
                                         {"t[3]", "entry: 3, v: 1", std::nullopt}};
  EXPECT_EQ(found, expected);
}

// The comparison decodes only the parts of two bank files that differ, and compares the
// values of an entry both hold without describing it; whatever changes, it finds what a
// comparison of the whole decoded files finds, in either direction.
void Expect_Parts_Show_What_The_Whole_Files_Show(const std::vector<std::uint8_t>& original,
                                                 const std::vector<std::uint8_t>& changed) {
  for (const auto& [a, b] : {std::pair(&original, &changed), std::pair(&changed, &original)}) {
    std::vector<Difference> whole;
    Diff_Trees(image::Describe_Bank_File(*a)->tree, image::Describe_Bank_File(*b)->tree, "", whole);
    const Result<DiffResult> parts = Diff_Bank_Files(*a, *b);
    ASSERT_TRUE(parts.ok()) << parts.message();
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(parts->image, whole);
  }
}

class PartialBankDecoding : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjectCopies copies;
    const Result<ProjectContent> content = Load_Project(copies.Copy("a"));
    ASSERT_TRUE(content.ok()) << content.message();
    images_ = content->images;
    original_ = images_.Bank;
  }
  image::BankImages images_;
  std::vector<std::uint8_t> original_;
};

// A byte of a table entry, the parameter block, a flag word, a reserved byte or entry 0
// of the function table; in an entry, one that changes a code into one without a name.
TEST_F(PartialBankDecoding, OneChangedByte) {
  // Offsets in bank.bin: rule entries (0, 2: type and device or sensor, 15: reserved
  // byte, 16, 4095), function entry 0 and 1 (5120, 5132, 5133: function code, 5140),
  // the parameter block (8192, 8200), the flags' leading word, a flag word, the tail.
  for (const std::size_t offset :
       {0U, 2U, 15U, 16U, 4095U, 5120U, 5132U, 5133U, 5140U, 8192U, 8200U, 10240U, 10244U, 10300U, 10495U}) {
    SCOPED_TRACE(offset);
    std::vector<std::uint8_t> changed = original_;
    changed[offset] ^= 0x5A;
    Expect_Parts_Show_What_The_Whole_Files_Show(original_, changed);
  }
}

// Every entry of the rule and the function table takes the bytes of the entry after it:
// entries that both files hold differ in many values at once, names come and go.
TEST_F(PartialBankDecoding, EveryEntryMovedUpByOne) {
  std::vector<std::uint8_t> changed = original_;
  const auto move_up = [&](std::size_t table, std::size_t size, std::size_t entry_size) {
    std::rotate(changed.begin() + static_cast<std::ptrdiff_t>(table),
                changed.begin() + static_cast<std::ptrdiff_t>(table + entry_size),
                changed.begin() + static_cast<std::ptrdiff_t>(table + size));
  };
  move_up(0, image::kDali2RuleTableSize, image::kDali2RuleEntrySize);
  move_up(5120, image::kFunctionRuleTableSize, image::kFunctionRuleEntrySize);
  Expect_Parts_Show_What_The_Whole_Files_Show(original_, changed);
}

// Every part changed at once, in each kind of file: the parameter block, entries both
// files hold, entries one of them holds (one emptied, bytes in the empty tail of a
// table), flag words and reserved bytes, so that the differences of all parts follow
// one another. In bank.bin a function's value is also a NaN on both sides, of other
// payloads: other bytes that show alike.
TEST_F(PartialBankDecoding, EveryPartChangedAtOnce) {
  for (const std::vector<std::uint8_t>* file : {&images_.Bank, &images_.Esp32_1, &images_.Esp32_2}) {
    SCOPED_TRACE(file->size());
    std::vector<std::uint8_t> original = *file, changed = *file;
    for (std::size_t offset = 3; offset < changed.size(); offset += 97) changed[offset] ^= 0xA5;
    std::fill_n(changed.begin() + 5 * image::kDali2RuleEntrySize, image::kDali2RuleEntrySize, 0);
    if (file->size() == image::kBankSize) {
      const std::size_t value = 5120 + 7 * image::kFunctionRuleEntrySize + 4;
      const std::uint8_t nan_a[] = {0x01, 0x00, 0xC0, 0x7F}, nan_b[] = {0x02, 0x00, 0xC0, 0x7F};
      std::copy(std::begin(nan_a), std::end(nan_a), original.begin() + value);
      std::copy(std::begin(nan_b), std::end(nan_b), changed.begin() + value);
    }
    Expect_Parts_Show_What_The_Whole_Files_Show(original, changed);
  }
}

}  // namespace
}  // namespace qm::report
