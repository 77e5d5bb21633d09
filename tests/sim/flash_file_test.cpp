// The simulator's flash file: every write lands at its address, whatever came before it.

#include "sim/flash_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_workspace.h"

namespace qm {
namespace {

// The whole flash file in one read.
std::string Flash_Content(const std::filesystem::path& path) {
  std::string content(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(content.data(), static_cast<std::streamsize>(content.size()));
  return content;
}

struct Step {
  enum class Kind { Write, Read, Refused } kind;
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;  // written, or the size of what is read
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Writes one after another, writes that go back, reads and refused writes in between.
const std::vector<Sequence> kSequences = {
    {"consecutive writes",
     {{Step::Kind::Write, 0x1000, {1, 2}}, {Step::Kind::Write, 0x1002, {3, 4}}, {Step::Kind::Write, 0x1004, {5}}}},
    {"a write back at a lower address", {{Step::Kind::Write, 0x2000, {1, 2}}, {Step::Kind::Write, 0x1FFE, {3, 4}}}},
    {"a write after a read of the next bytes",
     {{Step::Kind::Write, 0x3000, {1, 2}}, {Step::Kind::Read, 0x3002, {0, 0, 0, 0}}, {Step::Kind::Write, 0x3002, {3}}}},
    {"a write after a read elsewhere",
     {{Step::Kind::Write, 0x4000, {1}}, {Step::Kind::Read, 0x100, {0, 0}}, {Step::Kind::Write, 0x4001, {2}}}},
    {"a write after one refused past the end",
     {{Step::Kind::Write, 0x5000, {1}},
      {Step::Kind::Refused, kFlashSize - 1, {9, 9}},
      {Step::Kind::Write, 0x5001, {2}}}},
    {"the last bytes, then the first", {{Step::Kind::Write, kFlashSize - 2, {7, 8}}, {Step::Kind::Write, 0, {6}}}},
};

TEST(FlashFile, EveryWriteLandsAtItsAddressWhateverCameBefore) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    const test::TempWorkspace workspace;
    const auto path = workspace.Root() / "flash.bin";
    std::string expected(kFlashSize, static_cast<char>(0xFF));
    {
      sim::FlashFile flash;
      ASSERT_TRUE(flash.Open(path));
      for (const Step& step : sequence.steps) {
        switch (step.kind) {
          case Step::Kind::Write:
            ASSERT_TRUE(flash.Write(step.address, step.bytes));
            std::copy(step.bytes.begin(), step.bytes.end(), expected.begin() + step.address);
            break;
          case Step::Kind::Refused:
            EXPECT_FALSE(flash.Write(step.address, step.bytes));
            break;
          case Step::Kind::Read: {
            const auto read = flash.Read(step.address, step.bytes.size());
            ASSERT_TRUE(read);
            EXPECT_EQ(std::string(read->begin(), read->end()), expected.substr(step.address, read->size()));
            break;
          }
        }
        // Each write is in the file at once, before the file is closed.
        EXPECT_TRUE(Flash_Content(path) == expected);
      }
    }
    EXPECT_TRUE(Flash_Content(path) == expected);
  }
}

}  // namespace
}  // namespace qm
