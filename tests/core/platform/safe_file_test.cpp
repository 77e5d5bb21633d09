/*
 * Checks that a regular file is read up to a size limit, that other kinds are refused with their
 * cause, and that links leading out of a folder are found. Read_Regular_File and
 * Probe_Regular_File go over the same paths and have to name the same cause, except where nothing
 * exists: there reading fails, while probing succeeds with false. The parts on FIFOs, devices and
 * symbolic links do not run on Windows.
 */
#include "core/platform/safe_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/posix_only.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

TEST(SafeFile, ReadsUpToItsBoundAndRefusesWhatIsNoRegularFile) {
  test::TempWorkspace workspace;
  const fs::path file = workspace.Root() / "f.xml";
  std::ofstream(file) << "12345";
  // The bound itself is still allowed: 5 bytes pass at 5, and at 4 they are refused rather than
  // cut short.
  const Result<std::string> bytes = Read_Regular_File(file, 5);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, "12345");
  const Result<std::string> past = Read_Regular_File(file, 4);
  EXPECT_THAT(past.message(), HasSubstr("holds more than 4 bytes"));

  QM_POSIX_ONLY("a FIFO, /dev/null and the texts of errno");
#ifndef _WIN32
  // No one opens the FIFO for writing, so a plain blocking open for reading would hang the test
  // instead of failing.
  const fs::path fifo = workspace.Root() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("none", workspace.Root() / "dangling");
  const struct {
    fs::path path;
    const char* cause;
  } refused[] = {
      {fifo, "it is a FIFO"},
      {workspace.Root(), "it is a folder, not a file"},
      {"/dev/null", "it is a device"},
      {workspace.Root() / "dangling", "a symbolic link that leads nowhere"},
      {workspace.Root() / "none", "No such file or directory"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path.string());
    EXPECT_THAT(Read_Regular_File(r.path, 100).message(), HasSubstr(r.cause));
    const Result<bool> probed = Probe_Regular_File(r.path);
    // Nothing at all is no failure: the caller uses its fallbacks.
    if (r.path.filename() == "none") {
      ASSERT_TRUE(probed.ok());
      EXPECT_FALSE(*probed);
    } else {
      EXPECT_THAT(probed.message(), HasSubstr(r.cause));
    }
  }
#endif
}

TEST(SafeFile, LinksMayNotLeadOutOfTheirFolder) {
  QM_POSIX_ONLY("symbolic links, which std::filesystem makes none of on Windows");
  test::TempWorkspace workspace;
  const fs::path folder = workspace.Root() / "project";
  fs::create_directories(folder / "sub");
  fs::create_directories(workspace.Root() / "project2");
  std::ofstream(folder / "sub" / "a.xml") << "a";
  // A relative target counts from the folder that holds the link: this one leads to
  // project/sub/a.xml, the next to project2 beside the project.
  fs::create_symlink("sub/a.xml", folder / "inside");
  fs::create_symlink("../project2", folder / "neighbour");  // shares the folder's name as a prefix
  fs::create_symlink("/etc", folder / "system");
  fs::create_symlink(folder, folder / "itself");
  EXPECT_TRUE(Check_Stays_Inside(folder / "sub" / "a.xml", folder).ok());
  EXPECT_TRUE(Check_Stays_Inside(folder / "inside", folder).ok());
  EXPECT_TRUE(Check_Stays_Inside(folder / "missing", folder).ok()) << "nothing there is no link";
  // The link to the folder itself is refused too: a target has to lie below the folder, and being
  // the folder is not enough.
  for (const char* outside : {"neighbour", "system", "itself"}) {
    SCOPED_TRACE(outside);
    EXPECT_THAT(Check_Stays_Inside(folder / outside, folder).message(), HasSubstr("leads out of its folder"));
  }
}

}  // namespace
}  // namespace qm
