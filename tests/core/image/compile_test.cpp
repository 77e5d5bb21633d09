/*
 * Checks the compile from project files to three binary images, and the writing of those images to
 * disk. The helper Compile() turns a set of project paths into BankImages; the tests then read
 * bytes back at fixed offsets and compare them with known values or with another image. The bank
 * image holds the rule table, function table, parameter block and device flags in one run, while
 * the ESP32 pair splits them: the block alone in the first, the tables and flags in the second.
 * Writing needs an existing bin folder, because it does not create one.
 */
#include "core/image/compile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/image/byte_order.h"
#include "core/image/image_test_support.h"
#include "core/image/parameter_block.h"
#include "support/system_error_text.h"
#include "support/temp_workspace.h"

namespace qm::image {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const fs::path kData = fs::path(QM_TEST_DATA_DIR) / "image";

// Opened in binary mode so that no platform translates line endings and changes the byte count. A
// file that cannot be opened reads as an empty vector, which then fails the comparison with an
// image.
std::vector<std::uint8_t> Read_Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed compile is
// therefore recorded with its message, and the caller goes on with default-constructed images.
BankImages Compile(const ProjectFiles& files) {
  Result<BankImages> compiled = Compile_Configuration(files);
  EXPECT_TRUE(compiled.ok()) << compiled.message();
  return compiled ? std::move(*compiled) : BankImages();
}

// Reads the checksum stored in the image, little-endian, and calculates nothing. Pass 8192 as
// block_start for the bank image and 0 for the first ESP32 image, which starts with the block.
std::uint32_t Checksum_Of(const std::vector<std::uint8_t>& image, std::size_t block_start) {
  return Read_Le(image, block_start + kChecksumOffset, 4);
}

// The block follows 256 rule entries of 20 bytes (5120) and 256 function entries of 12 bytes
// (3072): 5120 + 3072 = 8192.
constexpr std::size_t kBlockInBank = 8192;

// Missing project files are no error: the compile succeeds with zeroed tables and flags. The sizes
// add up from the sections: 8192 + 2048 + 256 = 10496 for the bank, and 8192 + 256 = 8448 for the
// second ESP32 image.
TEST(CompileConfiguration, WithoutProjectFilesGivesResetImages) {
  const BankImages images = Compile(Project_Files_In("/nonexistent/project"));
  ASSERT_EQ(images.Bank.size(), 10496U);
  ASSERT_EQ(images.Esp32_1.size(), 2048U);
  ASSERT_EQ(images.Esp32_2.size(), 8448U);
  EXPECT_EQ(Checksum_Of(images.Bank, kBlockInBank), 5061U);
  EXPECT_EQ(Bytes(images.Bank, 0, 8192), std::vector<std::uint8_t>(8192, 0));
  EXPECT_EQ(Bytes(images.Bank, 10240, 256), std::vector<std::uint8_t>(256, 0));
}

TEST(CompileConfiguration, WindowDefaultFileGivesTheKnownChecksums) {
  ProjectFiles files = Project_Files_In(kData / "window_defaults");
  const BankImages images = Compile(files);
  EXPECT_EQ(Checksum_Of(images.Bank, kBlockInBank), 5306U);
  // The checksum fills the last four bytes of the 2048-byte block, low byte first: 5306 is 0x14BA,
  // stored as BA 14 00 00.
  EXPECT_EQ(Bytes(images.Bank, kBlockInBank + 2044, 4), (std::vector<std::uint8_t>{0xBA, 0x14, 0x00, 0x00}));
  // The two sums differ only through the address fields. The bytes of the four addresses add up to
  // 378 in the bank layout and 252 in the ESP32 layout, and 5306 - 5180 is the same 126.
  EXPECT_EQ(Checksum_Of(images.Esp32_1, 0), 5180U);
}

// The compile from files and the compile from documents held in memory are one and the
// same: the fuzz targets and the benchmark rely on the pure step.
TEST(CompileConfiguration, FromFilesEqualsFromDocuments) {
  const BankImages from_files = Compile(Project_Files_In(kData / "window_defaults"));
  const auto par_gen = test::Document(test::Window_Default_Par_Gen_Xml());
  const BankImages from_documents = Build_Bank_Images({par_gen.get(), nullptr, nullptr});
  EXPECT_EQ(from_files.Bank, from_documents.Bank);
  EXPECT_EQ(from_files.Esp32_1, from_documents.Esp32_1);
  EXPECT_EQ(from_files.Esp32_2, from_documents.Esp32_2);
}

TEST(CompileConfiguration, AddressFieldsOfEachVariant) {
  const BankImages images = Compile(Project_Files_In(kData / "window_defaults"));
  struct Case {
    const ParameterField* field;
    std::uint32_t in_bank, in_esp32;
  };
  // The three table addresses are a base plus the section's offset in its own image. For the bank
  // that is 0x66000 plus 0, 5120 and 10240; for the ESP32 it is 0x310000 plus 0, 5120 and 8192, as
  // the block does not lie between the tables and the flags there.
  const Case cases[] = {{&kDali2RuleTableAddress, 0x66000, 0x310000},
                        {&kFunctionRuleTableAddress, 0x67400, 0x311400},
                        {&kDaliDeviceFlagsAddress, 0x68800, 0x312000},
                        {&kWebFilesAddress, 0xC0000, 0x350000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Read_Le(images.Bank, kBlockInBank + c.field->offset, 4), c.in_bank) << c.field->name;
    EXPECT_EQ(Read_Le(images.Esp32_1, c.field->offset, 4), c.in_esp32) << c.field->name;
  }
}

// The converter relies on both layouts holding the same tables, and on the two parameter
// blocks differing only where the layouts do.
TEST(CompileConfiguration, SectionsAreEqualAcrossTheFiles) {
  const BankImages images = Compile(Project_Files_In(kData / "sample_project"));
  EXPECT_EQ(Bytes(images.Bank, 0, 8192), Bytes(images.Esp32_2, 0, 8192));
  EXPECT_EQ(Bytes(images.Bank, 10240, 256), Bytes(images.Esp32_2, 8192, 256));

  // Marks the bytes of the four addresses and of the checksum, which depends on them. A new field
  // that varies with the layout has to join this list, or the byte comparison below fails.
  std::vector<bool> may_differ(2048, false);
  for (const ParameterField* field : {&kDali2RuleTableAddress, &kFunctionRuleTableAddress, &kDaliDeviceFlagsAddress,
                                      &kWebFilesAddress, &kBlockChecksum}) {
    for (std::size_t i = 0; i < field->width; ++i) may_differ[field->offset + i] = true;
  }
  for (std::size_t i = 0; i < 2048; ++i) {
    if (!may_differ[i]) {
      EXPECT_EQ(images.Bank[kBlockInBank + i], images.Esp32_1[i]) << "block byte " << i;
    }
  }
  EXPECT_EQ(Checksum_Of(images.Bank, kBlockInBank), Block_Checksum(Bytes(images.Bank, kBlockInBank, 2048)));
  EXPECT_EQ(Checksum_Of(images.Esp32_1, 0), Block_Checksum(images.Esp32_1));
}

// The sample project at absolute offsets of bank.bin: rule table at 0, function table at
// 5120, parameter block at 8192, device flags at 10240.
TEST(CompileConfiguration, SampleProjectBytes) {
  const BankImages images = Compile(Project_Files_In(kData / "sample_project"));
  const auto& bank = images.Bank;
  // The first word is 0x20044502: instance 2, channel 5 << 8, type 1 << 14, sensor 1 << 18 and the
  // two-byte flag 1 << 29. After it come send time 100, time-out 0x1388 = 5000, position 10,
  // command 0 and function rule 1.
  EXPECT_EQ(Bytes(bank, 0, 20), (std::vector<std::uint8_t>{0x02, 0x45, 0x04, 0x20, 100, 0, 0, 0, 0x88, 0x13,
                                                           0,    0,    10,   0,    0,   0, 1, 0, 0,    0}));
  EXPECT_EQ(Bytes(bank, 20, 20),
            (std::vector<std::uint8_t>{0x00, 0x80, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0, 2, 0, 0, 0}));
  EXPECT_EQ(Bytes(bank, 40, 20), std::vector<std::uint8_t>(20, 0));
  EXPECT_EQ(Bytes(bank, 5120, 12), std::vector<std::uint8_t>(12, 0));
  // Function rule 1 sits at 5120 + 12, since entry 0 stays zero. Its bytes are next rule 2,
  // function 18 (Dim Up), condition 0, the float 2.0, channel 12 and brightness 128.
  EXPECT_EQ(Bytes(bank, 5132, 12), (std::vector<std::uint8_t>{2, 18, 0, 0, 0x00, 0x00, 0x00, 0x40, 12, 128, 0, 0}));
  EXPECT_EQ(Bytes(bank, 5144, 12), (std::vector<std::uint8_t>{0, 17, 4, 0, 0x00, 0x00, 0xC0, 0x40, 80, 255, 0, 0}));

  const std::size_t block = kBlockInBank;
  EXPECT_EQ(Read_Le(bank, block + kDali2RuleCount.offset, 4), 2U);
  // The largest position among the two rules is 10, and the span is one more.
  EXPECT_EQ(Read_Le(bank, block + kDali2PositionSpan.offset, 4), 11U);
  EXPECT_EQ(Bytes(bank, block + 40, 12), (std::vector<std::uint8_t>{10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 254}));
  EXPECT_EQ(Read_Le(bank, block + kSerialBaudRate.offset, 4), 37400U);
  EXPECT_EQ(Read_Le(bank, block + kSerialRs232.offset, 4), 0U);
  EXPECT_EQ(bank[block + kSerialParity.offset], 2);
  EXPECT_EQ(Read_Le(bank, block + kSerialIdBoard.offset, 4), 17U);
  EXPECT_EQ(Read_Le(bank, block + kDaliConsolePort.offset, 2), 10002U);
  EXPECT_EQ(Read_Le(bank, block + kDaliOptionFlags.offset, 4), 0x30000U);

  // Four zero bytes come before the flag words, so device n is at 10244 + 2 * n. Word 0 is 0x8000
  // + 0x0010 + 0x0004, and word 63 is 0x8000 + 0x0008 + 0x0001.
  EXPECT_EQ(Read_Le(bank, 10240, 4), 0U);
  EXPECT_EQ(Read_Le(bank, 10244, 2), 0x8014U);
  EXPECT_EQ(Read_Le(bank, 10246, 2), 0U);
  EXPECT_EQ(Read_Le(bank, 10244 + 2 * 63, 2), 0x8009U);
}

TEST(CompileConfiguration, CompilingTwiceGivesTheSameImages) {
  const ProjectFiles files = Project_Files_In(kData / "sample_project");
  const BankImages first = Compile(files);
  const BankImages second = Compile(files);
  EXPECT_EQ(first.Bank, second.Bank);
  EXPECT_EQ(first.Esp32_1, second.Esp32_1);
  EXPECT_EQ(first.Esp32_2, second.Esp32_2);
}

TEST(CompileConfiguration, MalformedFileStopsWithTheXmlLayersText) {
  ProjectFiles files = Project_Files_In(kData / "sample_project");
  // Only one path is replaced, so a single unreadable file is enough to fail the compile although
  // the other paths still point at the sample project.
  files.ParGenFile = kData / "malformed_par_gen" / "ParGen.xml";
  const Result<BankImages> compiled = Compile_Configuration(files);
  ASSERT_FALSE(compiled.ok());
  EXPECT_NE(compiled.message().find("ParGen.xml"), std::string::npos) << compiled.message();
  EXPECT_NE(compiled.message().find("mismatch"), std::string::npos) << compiled.message();
}

class WriteBankFiles : public ::testing::Test {
 protected:
  fs::path Project() const { return workspace_.Root(); }
  qm::test::TempWorkspace workspace_;
};

TEST_F(WriteBankFiles, WritesTheThreeImagesWhole) {
  fs::create_directory(Project() / "bin");
  // The old file is longer than the 10496-byte image, so a write that did not truncate would leave
  // a tail of x bytes. The temporary stream closes at the end of this statement, before the images
  // are written.
  std::ofstream(Project() / "bin" / "bank.bin") << std::string(20000, 'x');
  const BankImages images = Compile(Project_Files_In(kData / "sample_project"));
  const auto written = Write_Bank_Files(Project(), images);
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(Read_Bytes(Project() / "bin" / "bank.bin"), images.Bank);
  EXPECT_EQ(Read_Bytes(Project() / "bin" / "bank_ESP32_1.bin"), images.Esp32_1);
  EXPECT_EQ(Read_Bytes(Project() / "bin" / "bank_ESP32_2.bin"), images.Esp32_2);
  // Exactly three entries means that no helper file is left beside the images.
  EXPECT_EQ(std::distance(fs::directory_iterator(Project() / "bin"), fs::directory_iterator()), 3);
}

TEST_F(WriteBankFiles, ReportsAFileThatCannotBeWritten) {
  struct Case {
    const char* what;
    bool bin_is_file;
    std::string reason;
  };
  const Case cases[] = {{"bin missing", false, qm::test::System_Error_Text(ENOENT, qm::test::kWindowsFileNotFound)},
                        {"bin is a file", true, qm::test::System_Error_Text(ENOTDIR, qm::test::kWindowsNotAFolder)}};
  const BankImages images = Compile(Project_Files_In(kData / "sample_project"));
  for (const Case& c : cases) {
    // Clears what the previous case left, whether file or folder, so that the cases do not depend
    // on each other.
    fs::remove_all(Project() / "bin");
    if (c.bin_is_file) std::ofstream(Project() / "bin") << "x";
    const auto written = Write_Bank_Files(Project(), images);
    ASSERT_FALSE(written.ok()) << c.what;
    EXPECT_NE(written.message().find((Project() / "bin").string()), std::string::npos)
        << written.message();
    EXPECT_NE(written.message().find(c.reason), std::string::npos) << written.message();
    // A failed write must not create the folder, nor replace a plain file of that name with one.
    EXPECT_EQ(fs::exists(Project() / "bin") && fs::is_directory(Project() / "bin"), false) << c.what;
  }
}

}  // namespace
}  // namespace qm::image
