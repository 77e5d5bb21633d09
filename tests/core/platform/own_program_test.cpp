#include "core/platform/own_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/mount_namespace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Without /proc (a bare chroot, say) the folder is still found: from the path the program was
// started by. A tmpfs over /proc in a mount namespace of the test's own hides it.
TEST(OwnProgram, TheFolderIsFoundWithAndWithoutProc) {
  const fs::path expected = fs::read_symlink("/proc/self/exe").parent_path();
  ASSERT_EQ(Executable_Folder(), expected);
  const auto faults = test::Run_In_Private_Tmpfs("/proc", [&] {
    if (fs::exists("/proc/self/exe")) return std::string("/proc is still there");
    const fs::path found = Executable_Folder();
    std::error_code ec;
    return fs::equivalent(found, expected, ec) ? std::string() : "found '" + found.string() + "'";
  });
  if (!faults) GTEST_SKIP() << "this system permits no private mount namespace";
  EXPECT_EQ(*faults, "");
}

}  // namespace
}  // namespace qm
