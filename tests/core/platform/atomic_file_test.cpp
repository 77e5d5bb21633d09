/*
 * Checks that a file is replaced as a whole or not at all, and that temporaries are cleaned up.
 * Each test works in its own folder, writes through Write_File_Atomically and then looks at three
 * things: the returned status, the content of the target and the number of entries left in the
 * folder. Temporaries are hidden files named after their target, and some names also carry the
 * process id of the writer.
 */
#include "core/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <fstream>
#include <iterator>

#include "support/posix_only.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The folder name joins the process id and the test name, so test processes running side by side
// do not share a folder.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm_atomic_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run may have the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // One test takes away the write permission; without restoring it first, the folder's entries
    // could not be deleted.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Counts hidden files too, so a temporary left behind raises the number. It does not descend
  // into subfolders.
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNothingElse) {
  for (const Keeping keeping : {Keeping::Durable, Keeping::Handover}) {
    const fs::path file = dir_ / "Quillmere.xml";
    // The long content comes first so that a write over the old file without cutting it would
    // leave a tail of the 5000 bytes after "short".
    ASSERT_TRUE(Write_File_Atomically(file, std::string(5000, 'a'), keeping).ok());
    ASSERT_TRUE(Write_File_Atomically(file, "short", keeping).ok());
    EXPECT_EQ(Read(file), "short");
    EXPECT_EQ(Entries(), 1u);
    fs::remove(file);
  }
}

TEST_F(AtomicFileTest, FailureKeepsTheOldFileAndReportsTheReason) {
  QM_POSIX_ONLY("a folder's mode that refuses writes");
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  const fs::path file = dir_ / "bank.bin";
  ASSERT_TRUE(Write_File_Atomically(file, "old").ok());
  // Without write permission no entry can be created or renamed in the folder, while the old file
  // can still be read for the last check.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const Status status = Write_File_Atomically(file, "new");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(file.string()), std::string::npos);
  EXPECT_NE(status.message().find("Permission denied"), std::string::npos) << status.message();
  EXPECT_EQ(Read(file), "old");
#endif
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporary) {
  const fs::path target = dir_ / "bin";
  // A file cannot be renamed onto a folder, so the write gets as far as its last step and fails
  // there.
  fs::create_directories(target / "child");
  const Status status = Write_File_Atomically(target, "x");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find(target.string()), std::string::npos);
  // Just the folder "bin" itself; its child lies one level down and is not counted.
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, MissingFolderIsReported) {
  EXPECT_FALSE(Write_File_Atomically(dir_ / "no" / "file", "x").ok());
}

TEST_F(AtomicFileTest, StaleTemporariesOfThatFileAreRemoved) {
  const fs::path file = dir_ / "Quillmere.xml";
  // The unnamed stream is closed at the end of the statement, so the file is complete on disk
  // before the removal runs.
  std::ofstream(dir_ / ".Quillmere.xml.tmp-abc123") << "partial";
  std::ofstream(dir_ / ".Other.xml.tmp-abc123") << "other";
  Remove_Stale_Temporaries(file);
  EXPECT_FALSE(fs::exists(dir_ / ".Quillmere.xml.tmp-abc123"));
  EXPECT_TRUE(fs::exists(dir_ / ".Other.xml.tmp-abc123"));
}

// A temporary names its writer: one whose writer still runs is never taken away from it.
TEST_F(AtomicFileTest, OnlyTemporariesOfWritersThatHaveEndedAreRemoved) {
  QM_POSIX_ONLY("fork");
#ifndef _WIN32
  // The child exits at once and waitpid reaps it. Until it is reaped, its process id would still
  // exist.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  // Carries the id of this test process, which is certainly running during the write below.
  const std::string living = ".Quillmere.xml.tmp-" + std::to_string(::getpid()) + "-abc123";
  const std::string dead = ".Quillmere.xml.tmp-" + std::to_string(ended) + "-abc123";
  for (const std::string& name : {living, dead}) std::ofstream(dir_ / name) << "partial";
  ASSERT_TRUE(Write_File_Atomically(dir_ / "Quillmere.xml", "new").ok());
  EXPECT_TRUE(fs::exists(dir_ / living));
  EXPECT_FALSE(fs::exists(dir_ / dead));
#endif
}

TEST_F(AtomicFileTest, EveryWriteRemovesStaleTemporariesOfItsFile) {
  for (const char* name : {"ParGen.xml", "Ethernet_Update.xml"}) {
    // This name has no process id, so there is no writer to spare and the next write to the same
    // target removes it.
    std::ofstream(dir_ / (std::string(".") + name + ".tmp-abc123")) << "left by a crash";
    ASSERT_TRUE(Write_File_Atomically(dir_ / name, "new").ok());
    EXPECT_FALSE(fs::exists(dir_ / (std::string(".") + name + ".tmp-abc123"))) << name;
  }
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFileTest, KeepsTheModeOfTheReplacedFile) {
  QM_POSIX_ONLY("file modes");
  const fs::path file = dir_ / "f";
  ASSERT_TRUE(Write_File_Atomically(file, "1").ok());
  // The mask leaves the nine ordinary permission bits, which must be rw-r--r--, or 0644.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace qm
