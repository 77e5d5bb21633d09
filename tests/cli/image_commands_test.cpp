/*
 * Runs the command-line program as a separate process and judges its compile and dump commands by
 * exit code, by the two output streams and by what is left on disk. Each test copies a fixture
 * folder into its own workspace through Project, runs commands there through Cli, and then looks
 * at the bank files in the copy's bin folder. The dump tests compile first, because the files they
 * read come from that run. Exit code 1 stands for work that failed, 2 for a wrong command line and
 * 3 for a project that did not pass its check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// QM_TEST_DATA_DIR has to be a string the build defines; the fixture folders are read from here
// and only copies of them are changed.
const fs::path kImageData = fs::path(QM_TEST_DATA_DIR) / "image";

using test::CliRun;

// GoogleTest builds a new fixture object for each test, so ws_ and the project in it are not
// shared and the tests can run in any order.
class ImageCommands : public ::testing::Test {
 protected:
  CliRun Cli(const std::vector<std::string>& args) { return test::Run_Cli(args, ws_.Root()); }

  // A project folder holding the given fixture folder's files, with or without bin.
  fs::path Project(const std::string& fixture, bool with_bin = true) {
    // The folder name is fixed and copy_file throws when its target exists, so a test can call
    // this once. Fixture folders must be flat, since copy_file does not take a subfolder.
    const fs::path dir = ws_.Root() / "project";
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(kImageData / fixture))
      fs::copy_file(entry.path(), dir / entry.path().filename());
    if (with_bin) fs::create_directory(dir / "bin");
    return dir;
  }

  // Counts line ends, not lines: a message without its final newline fails, and so does one spread
  // over two lines. The whole stderr text is printed on failure.
  static void Expect_One_Line(const test::CliRun& run, const std::string& holds) {
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(holds), std::string::npos) << run.err;
  }

  test::TempWorkspace ws_;
};

TEST_F(ImageCommands, HelpOfEachCommand) {
  for (const char* command : {"compile", "dump"}) {
    const test::CliRun run = Cli({command, "--help"});
    EXPECT_EQ(run.exit_code, 0) << command;
    // rfind with position 0 can match only at the start, so this is a prefix test: the usage line
    // must be the first thing printed.
    EXPECT_EQ(run.out.rfind(std::string("usage: quillmere-cli ") + command, 0), 0U) << run.out;
    EXPECT_TRUE(run.err.empty());
  }
}

TEST_F(ImageCommands, CompileWritesTheThreeBankFilesAndNothingElse) {
  const fs::path project = Project("sample_project");
  // --no-check leaves out the project check, so the test depends on the compile step alone.
  const CliRun run = Cli({"compile", project.string(), "--no-check"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fs::file_size(project / "bin" / "bank.bin"), 10496U);
  EXPECT_EQ(fs::file_size(project / "bin" / "bank_ESP32_1.bin"), 2048U);
  EXPECT_EQ(fs::file_size(project / "bin" / "bank_ESP32_2.bin"), 8448U);
  // The four entries are bin and three files from the fixture. Directory iterators also return
  // hidden names, so a temporary folder left beside bin would make it five.
  EXPECT_EQ(std::distance(fs::directory_iterator(project), fs::directory_iterator()), 4);
  EXPECT_EQ(std::distance(fs::directory_iterator(project / "bin"), fs::directory_iterator()), 3);
}

TEST_F(ImageCommands, CompileOfAMalformedFileWritesNoBankFile) {
  const fs::path project = Project("malformed_par_gen");
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the program runs. The text "old" then shows whether a failed compile touched it.
  std::ofstream(project / "bin" / "bank.bin") << "old";
  const CliRun checked = Cli({"compile", project.string()});
  EXPECT_EQ(checked.exit_code, 3);
  EXPECT_NE(checked.err.find("ParGen.xml::0:: error: "), std::string::npos) << checked.err;
  // Without the check the same malformed file is met by the compile itself, so the code changes
  // from 3 to 1 and the message has to say that the check was left out.
  const CliRun run = Cli({"compile", project.string(), "--no-check"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("without its check"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ParGen.xml: Start-end tags mismatch"), std::string::npos) << run.err;
  EXPECT_EQ(test::Read_File(project / "bin" / "bank.bin"), "old");
  EXPECT_FALSE(fs::exists(project / "bin" / "bank_ESP32_1.bin"));
  EXPECT_FALSE(fs::exists(project / "bin" / "bank_ESP32_2.bin"));
}

TEST_F(ImageCommands, CompileFailures) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  // This project is complete except for bin, so the missing folder is the one reason left for the
  // first case to fail.
  const fs::path without_bin = Project("window_defaults", false);
  // The first two cases fail on the file system and give 1; the last two fail on the argument
  // count and give 2, so the folders "a" and "b" need not exist.
  const Case cases[] = {
      {"no bin folder", {"compile", without_bin.string()}, 1, "no bin folder"},
      {"no project folder", {"compile", (ws_.Root() / "none").string()}, 1, "no project folder"},
      {"no argument", {"compile"}, 2, "expected PROJECT_DIR"},
      {"two arguments", {"compile", "a", "b"}, 2, "unexpected argument 'b'"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
    Expect_One_Line(run, c.message);
  }
  // A compile that made the missing folder itself would hide a wrong project path, so bin must
  // still be absent.
  EXPECT_FALSE(fs::exists(without_bin / "bin"));
}

// A flush of the new bank set that fails (a disk going bad) stops the compile naming what could
// not be flushed; the old set stays whole and no copy of bin is left beside it. The set's three
// files are flushed first, in their order, then the new folder.
TEST_F(ImageCommands, AFailedFlushOfTheNewSetKeepsTheOldOne) {
  // A trial run of a harmless program: it gives a non-zero code both when strace is not installed
  // and when tracing is not permitted, and then the test is skipped instead of failing.
  if (test::Run_Program({"/usr/bin/env", "strace", "-o", "/dev/null", "true"}, ws_.Root()).exit_code != 0) {
    GTEST_SKIP() << "strace is not usable here";
  }
  const fs::path project = Project("sample_project");
  const char* const kBankFiles[] = {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"};
  for (const char* name : kBankFiles) std::ofstream(project / "bin" / name) << "old";
  // Taken before the first failure is injected, as the baseline that each case is compared with.
  const auto entries = std::distance(fs::directory_iterator(project), fs::directory_iterator());
  struct Case {
    int fsync;
    std::string named;
  };
  // The number says which fsync call fails. The fourth message is matched only up to ".bin.set-",
  // because the rest of the folder's name is not fixed here.
  const Case cases[] = {{1, "Cannot write file " + (project / "bin" / "bank.bin").string() + ": "},
                        {2, "Cannot write file " + (project / "bin" / "bank_ESP32_1.bin").string() + ": "},
                        {3, "Cannot write file " + (project / "bin" / "bank_ESP32_2.bin").string() + ": "},
                        {4, "Cannot flush the folder " + (project / ".bin.set-").string()}};
  // All cases use the same project, so each one relies on the old set having survived the case
  // before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fsync);
    // LeakSanitizer cannot run under ptrace; in other builds the variable does nothing.
    const CliRun run = test::Run_Program({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o",
                                          "/dev/null", "-e", "inject=fsync:error=EIO:when=" + std::to_string(c.fsync),
                                          QM_BIN_DIR "/quillmere-cli", "compile", project.string(), "--no-check"},
                                         ws_.Root());
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
    for (const char* name : kBankFiles) EXPECT_EQ(test::Read_File(project / "bin" / name), "old") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(project), fs::directory_iterator()), entries);
    EXPECT_EQ(std::distance(fs::directory_iterator(project / "bin"), fs::directory_iterator()), 3);
  }
}

TEST_F(ImageCommands, DumpOfEachBankFile) {
  const fs::path project = Project("sample_project");
  ASSERT_EQ(Cli({"compile", project.string(), "--no-check"}).exit_code, 0);
  for (const char* name : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
    const test::CliRun text = Cli({"dump", (project / "bin" / name).string()});
    EXPECT_EQ(text.exit_code, 0) << name << text.err;
    // The heading holds the bare file name, although the full path was given.
    EXPECT_EQ(text.out.rfind(std::string("file: ") + name + "\n", 0), 0U) << text.out;
    const test::CliRun json = Cli({"dump", (project / "bin" / name).string(), "--json"});
    EXPECT_EQ(json.exit_code, 0) << name;
    // Compared as text, so the order of the keys and the two-space indentation are part of what is
    // fixed here.
    EXPECT_EQ(json.out.rfind("{\n  \"command\": \"dump\",\n  \"ok\": true,\n  \"exit_code\": 0,\n  \"file\": \"" +
                                 std::string(name) + "\"",
                             0),
              0U)
        << json.out;
  }
  // These values come from the sample project, so they change together with that fixture.
  const test::CliRun bank = Cli({"dump", (project / "bin" / "bank.bin").string()});
  EXPECT_NE(bank.out.find("    IpAddress: 10.1.2.3\n"), std::string::npos);
  EXPECT_NE(bank.out.find("    status: ok\n"), std::string::npos);
  EXPECT_NE(bank.out.find("packed_word: 0x20044502"), std::string::npos);
}

TEST_F(ImageCommands, DumpNeverTrustsADamagedOrForeignFile) {
  const fs::path project = Project("sample_project");
  ASSERT_EQ(Cli({"compile", project.string(), "--no-check"}).exit_code, 0);
  const fs::path damaged = project / "bin" / "bank_ESP32_1.bin";
  {
    // Opening for both reading and writing keeps the content; out alone would empty the file. The
    // inner block closes the stream, so the changed byte is on disk before dump reads it.
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(100);
    file.put('\x7F');
  }
  // A damaged bank file is still dumped: stdout carries the document with its MISMATCH status,
  // while the exit code and one line on stderr report the failure. The refused files below print
  // nothing on stdout.
  const test::CliRun mismatch = Cli({"dump", damaged.string(), "--json"});
  EXPECT_EQ(mismatch.exit_code, 1);
  EXPECT_NE(mismatch.out.find("\"status\": \"MISMATCH\""), std::string::npos);
  Expect_One_Line(mismatch, "checksum MISMATCH");

  const fs::path foreign = project / "ParGen.xml";
  // Hostile files are refused at once, never read whole: a FIFO without a writer, a device
  // without an end, a sparse file of 100 MB.
  const fs::path fifo = project / "fifo.bin";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = project / "huge.bin";
  std::ofstream(huge).close();
  // Sets the length to 104857600 bytes without writing data, so the file takes almost no disk
  // space. The limit in the message, 10496, is the size of bank.bin.
  fs::resize_file(huge, 100u << 20);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {{"dump", foreign.string()}, 1, "is not a bank file"},
      {{"dump", (project / "none.bin").string()}, 1, "No such file or directory"},
      {{"dump", project.string()}, 1, "it is a folder, not a file"},
      {{"dump", fifo.string()}, 1, "it is a FIFO"},
      {{"dump", "/dev/zero"}, 1, "it is a device"},
      {{"dump", huge.string()}, 1, "holds more than 10496 bytes"},
      {{"dump"}, 2, "expected FILE"},
      {{"dump", "a", "b"}, 2, "unexpected argument"},
      {{"dump", "a", "--xml"}, 2, "unknown option '--xml'"},
  };
  // An empty stdout is required for wrong command lines as well, so a script never gets a partial
  // dump from a refused call.
  for (const Case& c : cases) {
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message;
    EXPECT_TRUE(run.out.empty()) << c.message;
    Expect_One_Line(run, c.message);
  }
}

}  // namespace
}  // namespace qm
