/*
 * Checks how the command that starts the updater is chosen. Is_Windows_Program judges a file by
 * its bytes, Find_Wine picks a usable Wine from a configured path or a search path, and
 * Updater_Command joins the two: a native updater is started directly, a Windows one through Wine
 * on POSIX systems and by itself on Windows. Small files written to a temporary workspace stand
 * for the programs, and none of them is run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/update/updater_launch.h"
#include "support/posix_only.h"
#include "support/temp_workspace.h"
#include "support/update_files.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Builds the least of an MZ file: zeros up to offset, then the signature, with offset stored low
// byte first at 0x3C. For 0x100 the bytes there are 0x00 and 0x01. The offset must be at least
// 0x3E so that both bytes lie inside the string, and below 0x10000 since only two are written.
std::string Pe_Header_At(unsigned offset, std::string signature) {
  std::string bytes(offset, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = static_cast<char>(offset & 0xFF);
  bytes[0x3D] = static_cast<char>(offset >> 8);
  return bytes + signature;
}

TEST(WindowsProgram, AnMzHeaderNamingAPeSignatureIsAWindowsProgram) {
  test::TempWorkspace scratch;
  // The signatures that contain zero bytes are built with an explicit length, because a plain
  // literal would end at the first zero. The ELF text is split after \x7f, or the E would be read
  // as another hex digit.
  const struct {
    const char* what;
    std::string bytes;
    bool windows;
  } cases[] = {
      {"PE header at 0x40", Pe_Header_At(0x40, std::string("PE\0\0", 4)), true},
      {"PE header at 0x100", Pe_Header_At(0x100, std::string("PE\0\0", 4)), true},
      {"MZ alone (a DOS program)", Pe_Header_At(0x40, std::string("NE\0\0", 4)), false},
      {"signature cut short", Pe_Header_At(0x40, "PE"), false},
      {"offset past the end", Pe_Header_At(0x40, "").substr(0, 0x40), false},
      {"shorter than the header", "MZ", false},
      {"empty", "", false},
      {"ELF program", "\x7f" "ELF\2\1\1", false},
      {"shell script", "#!/bin/sh\nexit 0\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same file; opening it for writing truncates it, so no bytes of a
    // longer earlier case remain.
    Write(scratch.Root() / "program", c.bytes);
    EXPECT_EQ(Is_Windows_Program(scratch.Root() / "program"), c.windows);
  }
  EXPECT_FALSE(Is_Windows_Program(scratch.Root() / "missing"));
  EXPECT_FALSE(Is_Windows_Program(scratch.Root())) << "a folder";
}

// Wine runs a Windows updater on Linux; Windows runs it itself (see the test below).
class FindWineTest : public testing::Test {
 protected:
  void SetUp() override { QM_POSIX_ONLY("Wine and the execute permission"); }
  fs::path Program(const fs::path& path, bool executable = true) {
    fs::create_directories(path.parent_path());
    Write(path, "#!/bin/sh\n");
    // fs::permissions replaces the whole mode by default, so a program that is not executable
    // really has no execute bit left.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path;
  }
  test::TempWorkspace scratch;
};

TEST_F(FindWineTest, AConfiguredWineIsTakenOnlyWhenItIsAnExecutableFile) {
  EXPECT_EQ(Find_Wine(Program(scratch.Root() / "w" / "wine"), ""), scratch.Root() / "w" / "wine");
  EXPECT_EQ(Find_Wine(Program(scratch.Root() / "x" / "wine", false), ""), std::nullopt);
  EXPECT_EQ(Find_Wine(scratch.Root() / "missing", ""), std::nullopt);
  EXPECT_EQ(Find_Wine(scratch.Root(), ""), std::nullopt) << "a folder";
}

TEST_F(FindWineTest, PathIsSearchedForWineThenWine64SkippingRelativeEntries) {
  const fs::path a = scratch.Root() / "a";
  const fs::path b = scratch.Root() / "b";
  Program(b / "wine64");
  Program(b / "wine");
  Program(a / "wine", false);
  // The search meets a relative entry, then folder a, whose wine is not executable, then an empty
  // entry, and finally b. Each of the first three has to be passed over rather than end the
  // search.
  const std::string search = "relative:" + a.string() + "::" + b.string();
  EXPECT_EQ(Find_Wine({}, search), b / "wine");
  fs::remove(b / "wine");
  EXPECT_EQ(Find_Wine({}, search), b / "wine64");
}

TEST_F(FindWineTest, TheUpdaterCommandStartsANativeUpdaterItselfAndAWindowsOneThroughWine) {
  const fs::path updater = scratch.Root() / "Ethernet_Update.exe";
  // A script under an .exe name shows that the content decides, not the extension. The Wine path
  // does not exist, and a native updater does not need it.
  Write(updater, "#!/bin/sh\nexit 0\n");
  const auto native = Updater_Command(updater, scratch.Root() / "missing-wine");
  ASSERT_TRUE(native);
  EXPECT_EQ(native->program, updater);
  EXPECT_TRUE(native->arguments.empty());

  // The same path now holds a Windows program, so the changed result comes from the bytes alone.
  // Wine becomes the program and the updater its single argument; without a usable Wine there is
  // no command.
  test::Write_Windows_Program(updater);
  const fs::path wine = Program(scratch.Root() / "w" / "wine");
  const auto windows = Updater_Command(updater, wine);
  ASSERT_TRUE(windows);
  EXPECT_EQ(windows->program, wine);
  EXPECT_EQ(windows->arguments, std::vector<std::string>{updater.string()});
  EXPECT_EQ(Updater_Command(updater, scratch.Root() / "missing-wine"), std::nullopt);
}

#ifdef _WIN32
TEST(UpdaterCommand, OnWindowsEveryUpdaterStartsItselfWithoutWine) {
  test::TempWorkspace scratch;
  const fs::path updater = scratch.Root() / "Ethernet_Update.exe";
  test::Write_Windows_Program(updater);
  // The Wine path names nothing, yet a command is still expected, since on Windows it plays no
  // part.
  const std::optional<ProgramCommand> command = Updater_Command(updater, scratch.Root() / "no-such-wine");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, updater);
  EXPECT_TRUE(command->arguments.empty());
}
#endif

}  // namespace
}  // namespace qm
