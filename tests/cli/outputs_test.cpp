// What the commands write: -o replaces only a regular file (a device, FIFO, folder or socket at
// the path is refused unwritten), "-" is standard output, and output that cannot be written is
// a failure, said on stderr. Device nodes exist only in a private tmpfs of a child process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/update/update_history.h"
#include "support/cli_run.h"
#include "support/file_bytes.h"
#include "support/mount_namespace.h"
#include "support/project_copies.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

// stat follows links, so a link reports the kind of its target. A path that cannot be examined
// gives 0, which is none of the S_IF kinds and so fails any comparison with one.
mode_t Kind_At(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Binding a Unix socket is what creates its node in the file system. The path must be shorter than
// sun_path, because the zero-filled address needs one byte left for the terminating null; a longer
// path gives false.
bool Make_Socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.string().size() >= sizeof address.sun_path) return false;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);  // the socket's node stays
  return bound;
}

class Outputs : public ::testing::Test {
 protected:
  // Every test starts with a new copy of the "hall" project, so files written into it do not reach
  // another test.
  void SetUp() override { project_ = copies_.Copy("hall"); }

  // With the default empty path the output comes back in run.out; the full-device test passes a
  // path to send it there instead.
  CliRun Cli(const std::vector<std::string>& args, const fs::path& stdout_to = {}) {
    return test::Run_Cli(args, copies_.Root(), stdout_to);
  }

  // The commands with -o, writing to `path`.
  std::vector<std::vector<std::string>> Writers_To(const fs::path& path) const {
    // The tests for files, special nodes and devices loop over this list, so a command added here
    // is covered by all of them.
    return {{"report", project_.string(), "-o", path.string()},
            {"export", project_.string(), "--table", "devices", "-o", path.string()}};
  }

  test::ProjectCopies copies_;
  fs::path project_;
};

TEST_F(Outputs, ARegularFileIsReplacedAndDashIsStandardOutput) {
  const fs::path file = copies_.Root() / "out.file";
  for (const auto& args : Writers_To(file)) {
    // Written again for each command, so the second one also has an old file to replace. The file
    // is then removed and the command repeated, to cover a path where nothing exists yet.
    std::ofstream(file) << "old";
    const CliRun run = Cli(args);
    EXPECT_EQ(run.exit_code, 0) << args[0] << ": " << run.err;
    EXPECT_NE(test::Read_File(file), "old") << args[0];
    EXPECT_TRUE(run.out.empty()) << args[0];
    fs::remove(file);
    EXPECT_EQ(Cli(args).exit_code, 0) << args[0] << ": a new file";
    EXPECT_TRUE(fs::is_regular_file(file));
  }
  const CliRun dash = Cli({"export", project_.string(), "--table", "devices", "-o", "-"});
  EXPECT_EQ(dash.exit_code, 0) << dash.err;
  // "-o -" must print exactly what the command prints without -o, and must not make a file of that
  // name.
  EXPECT_EQ(dash.out, Cli({"export", project_.string(), "--table", "devices"}).out);
  EXPECT_FALSE(fs::exists(copies_.Root() / "-"));
}

TEST_F(Outputs, AFifoAFolderASocketOrALinkToOneIsRefusedByNameAndKeptAsItIs) {
  const fs::path fifo = copies_.Root() / "fifo";
  const fs::path folder = copies_.Root() / "folder";
  const fs::path socket = copies_.Root() / "socket";
  const fs::path link = copies_.Root() / "link-to-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  ASSERT_TRUE(Make_Socket(socket));
  fs::create_symlink(fifo, link);
  // The link's expected kind is S_IFIFO because Kind_At looks through it. Four paths and two
  // writing commands give eight runs.
  const struct {
    fs::path path;
    mode_t kind;
    const char* said;
  } cases[] = {{fifo, S_IFIFO, "it is a FIFO"},
               {folder, S_IFDIR, "it is a folder"},
               {socket, S_IFSOCK, "it is a socket"},
               {link, S_IFIFO, "it is a FIFO"}};
  for (const auto& special : cases) {
    for (const auto& args : Writers_To(special.path)) {
      const CliRun run = Cli(args);
      EXPECT_EQ(run.exit_code, 1) << args[0] << " " << special.path;
      // The message must carry the path as it was typed, so the link is named by its own path and
      // not by its target's.
      EXPECT_NE(run.err.find(special.path.string() + ": " + special.said), std::string::npos) << run.err;
      EXPECT_EQ(Kind_At(special.path), special.kind) << special.path;
    }
  }
  // Kind_At cannot tell a link from its target, so the link itself is tested here. The five
  // entries counted below are the four nodes made above and the project copy.
  EXPECT_TRUE(fs::is_symlink(link));
  // Nothing was left beside them either.
  EXPECT_EQ(std::distance(fs::directory_iterator(copies_.Root()), fs::directory_iterator()), 5);
}

// In a private tmpfs: stand-ins for /dev/null and /dev/full.
TEST_F(Outputs, DevicesAreNeverReplacedAndAFullOneFailsEveryCommand) {
  const fs::path devices = copies_.Root() / "dev";
  fs::create_directory(devices);
  // A command has to print something before a full device can fail it, so history gets one record
  // and dump gets a compiled bank.bin.
  UpdateRecord record;
  record.time = "2026-12-21T08:15:00Z";
  record.address = "127.0.0.1";
  ASSERT_TRUE(Append_Update_Record(project_, record));
  ASSERT_EQ(Cli({"compile", project_.string(), "--no-check"}).exit_code, 0);
  const std::vector<std::vector<std::string>> printing = {
      {"report", project_.string()},
      {"report", project_.string(), "-o", "-"},
      {"export", project_.string(), "--table", "devices"},
      {"dump", (project_ / "bin" / "bank.bin").string()},
      {"history", project_.string(), "--json"},
      {"history", project_.string()},
      {"check", project_.string(), "--json"},
      {"diff", project_.string(), project_.string()},
      {"strings"}};
  // A failed EXPECT in the child process would not be counted in this one, so the body collects
  // what went wrong as text and returns it. An empty string means no faults.
  const std::optional<std::string> faults = test::Run_In_Private_Tmpfs(devices, [&]() -> std::string {
    const fs::path null = devices / "null";
    const fs::path full = devices / "full";
    // 1, 3 and 1, 7 are the major and minor numbers of null and full on Linux.
    if (!test::Make_Device_Stand_In(null, "/dev/null", 1, 3) || !test::Make_Device_Stand_In(full, "/dev/full", 1, 7)) {
      return "no device stand-ins";
    }
    std::string faults;
    for (const auto& args : Writers_To(null)) {
      const CliRun run = Cli(args);
      if (run.exit_code != 1 || run.err.find(null.string() + ": it is a device") == std::string::npos) {
        faults += args[0] + " -o null: " + std::to_string(run.exit_code) + " " + run.err + "\n";
      }
      // A new file renamed over the device would show as a regular file, and a deleted one as 0,
      // so both are caught.
      if (Kind_At(null) != S_IFCHR) faults += args[0] + " replaced the device\n";
    }
    for (const auto& args : printing) {
      const CliRun run = Cli(args, full);
      // Each write to a full device fails with ENOSPC. A command that ignored this would exit with
      // 0 and the loss would go unseen, so both the code and the message are required.
      if (run.exit_code == 0 || run.err.find("cannot write standard output: No space left on device") == std::string::npos) {
        faults += args[0] + " > full: " + std::to_string(run.exit_code) + " " + run.err + "\n";
      }
    }
    return faults;
  });
  if (!faults) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*faults, "");
}

}  // namespace
}  // namespace qm
