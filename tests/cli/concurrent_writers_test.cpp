// Two writers of one project at once, as two engineers or two scripts start them: every pair
// ends with both changes made, or with one of them refused naming the other, never with a
// change silently lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/dali/dali_files.h"
#include "core/dali/dali_test_support.h"
#include "core/dali/table_csv.h"
#include "core/image/compile.h"
#include "core/platform/atomic_file.h"
#include "support/cli_run.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The pair number also serves as an address part in the compile test, so this must not exceed 256.
constexpr int kPairs = 100;
const fs::path kSampleProject = fs::path(QM_TEST_DATA_DIR) / "image" / "sample_project";
constexpr const char* kRefusal = "is being written by quillmere-cli";

// A project with one function row and one rule row, whose mnemonics carry `mark`.
dali::DaliTables Small_Tables(const std::string& mark) {
  // The tables are reset first and then get row 1 in both the rules and the functions. The mark
  // ends up in the last cell of each row, so "a" gives "fn a" and "rule a", and a later read tells
  // which writer's row is in the file.
  const UiStrings strings = dali::test::Dali_Strings();
  dali::DaliTables tables;
  dali::Apply_Device_Names(tables.devices, strings);
  for (dali::DaliPage page : {dali::DaliPage::Devices, dali::DaliPage::Rules, dali::DaliPage::Functions}) {
    dali::Reset_Rows(page, dali::Table_Of(tables, page));
  }
  const std::string function_name = "fn " + mark, rule_name = "rule " + mark;
  dali::test::FunctionRow function = dali::test::kValidFunction;
  function.back() = function_name;
  dali::test::RuleRow rule = dali::test::kValidRule;
  rule.back() = rule_name;
  dali::test::Set_Function_Row(tables.functions, 1, function);
  dali::test::Set_Rule_Row(tables.rules, 1, true, rule);
  return tables;
}

std::string Bytes(const std::vector<std::uint8_t>& image) { return std::string(image.begin(), image.end()); }

class ConcurrentWriters : public ::testing::Test {
 protected:
  ConcurrentWriters() : project_(ws_.Root() / "project") {
    fs::create_directories(project_ / "bin");
    // The project starts with the mark "a" in both tables, which the import test takes as its
    // first expected state.
    fs::copy_file(kSampleProject / "ParGen.xml", project_ / "ParGen.xml");
    const dali::DaliTables tables = Small_Tables("a");
    EXPECT_TRUE(dali::Write_Device_File(tables.devices, project_ / "DALI_Access.xml"));
    EXPECT_TRUE(dali::Write_Dali2_File(tables.functions, tables.rules, project_ / "DALI2_Access.xml"));
  }

  // The two command lines run at the same moment, each to its end.
  std::pair<test::CliRun, test::CliRun> Run_Pair(const std::vector<std::string>& first,
                                                 const std::vector<std::string>& second) {
    // Each thread writes its own element, and the results are read after the join, so the array
    // needs no lock. The two runs also get folders of their own for their scratch files.
    test::CliRun runs[2];
    std::thread other([&] { runs[1] = test::Run_Cli(second, ws_.Root() / "second"); });
    runs[0] = test::Run_Cli(first, ws_.Root() / "first");
    other.join();
    return {runs[0], runs[1]};
  }

  // Whether a run made its change, after checking that it did so or was refused naming the other.
  static bool Changed(const test::CliRun& run, int pair) {
    // Status 0 counts as a change made. Any other status must be 1 with the refusal text; if it is
    // not, the failure is recorded and the run still counts as unchanged.
    if (run.exit_code == 0) return true;
    EXPECT_EQ(run.exit_code, 1) << "pair " << pair << ": " << run.err;
    EXPECT_NE(run.err.find(kRefusal), std::string::npos) << "pair " << pair << ": " << run.err;
    return false;
  }

  std::set<std::string> Project_Entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(project_)) names.insert(entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(project_ / "bin")) {
      names.insert("bin/" + entry.path().filename().string());
    }
    return names;
  }

  // Must stay declared before project_, which is initialised from its root.
  test::TempWorkspace ws_;
  fs::path project_;
};

TEST_F(ConcurrentWriters, TwoCompilesAtOnceBothEndWithTheProjectsBankFiles) {
  const std::string par_gen = test::Read_File(project_ / "ParGen.xml");
  const std::string address = "<MTCPs_IP1>10</MTCPs_IP1>";
  // Were the text missing, find would return npos and the replace in the loop would throw.
  ASSERT_NE(par_gen.find(address), std::string::npos);
  const std::vector<std::string> compile = {"compile", project_.string()};
  int written = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    // A change before every pair, so that one of the two has new bank files to write.
    std::string changed = par_gen;
    // Starts from the original text in each round, so the address is there to be found. Pair 7
    // writes <MTCPs_IP1>7</MTCPs_IP1>; pair 10 happens to restore the original.
    changed.replace(changed.find(address), address.size(), "<MTCPs_IP1>" + std::to_string(pair) + "</MTCPs_IP1>");
    ASSERT_TRUE(Write_File_Atomically(project_ / "ParGen.xml", changed));
    // The expected images are computed before the two programs start, from the same files they
    // will read.
    const Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(project_));
    ASSERT_TRUE(compiled.ok()) << compiled.message();
    const image::BankImages& expected = *compiled;

    const auto [first, second] = Run_Pair(compile, compile);
    // Adds 0, 1 or 2 per pair. Whichever of the two wrote, the three bank files must match the
    // expected bytes once both have ended.
    written += Changed(first, pair) + Changed(second, pair);
    ASSERT_EQ(test::Read_File(project_ / "bin" / image::kBankFileName), Bytes(expected.Bank)) << "pair " << pair;
    ASSERT_EQ(test::Read_File(project_ / "bin" / image::kEsp32_1FileName), Bytes(expected.Esp32_1)) << "pair " << pair;
    ASSERT_EQ(test::Read_File(project_ / "bin" / image::kEsp32_2FileName), Bytes(expected.Esp32_2)) << "pair " << pair;
  }
  // With 100 pairs a sum above 100 means that in at least one pair both compiles succeeded; a
  // writer that gave up at once on meeting another could fall short of this.
  EXPECT_GT(written, kPairs) << "the second compile of a pair mostly waits for the first";
  // The set is compared whole, so a stray file in the project or its bin folder fails the test.
  EXPECT_EQ(Project_Entries(), (std::set<std::string>{"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "bin",
                                                      "bin/bank.bin", "bin/bank_ESP32_1.bin",
                                                      "bin/bank_ESP32_2.bin"}))
      << "no temporary and no lock file is left";
}

TEST_F(ConcurrentWriters, ARulesImportAndAFunctionsImportAtOnceKeepBothTables) {
  const UiStrings strings = dali::test::Dali_Strings();
  fs::path csv[2][2];  // [variant][0 rules, 1 functions]
  for (int variant = 0; variant < 2; ++variant) {
    const dali::DaliTables tables = Small_Tables(variant == 0 ? "a" : "b");
    for (int table = 0; table < 2; ++table) {
      csv[variant][table] = ws_.Root() / ("v" + std::to_string(variant) + "_" + std::to_string(table) + ".csv");
      const dali::DaliPage page = table == 0 ? dali::DaliPage::Rules : dali::DaliPage::Functions;
      ASSERT_TRUE(Write_File_Atomically(csv[variant][table], dali::Table_Csv(tables, page, strings)));
    }
  }
  const auto mnemonic_of = [&](int table) {
    // Starts from rows with an empty mark, so that a text found afterwards must have come from the
    // file.
    dali::DaliTables tables = Small_Tables("");
    EXPECT_TRUE(dali::Read_Dali2_File(project_ / "DALI2_Access.xml", tables.functions, tables.rules));
    return table == 0 ? tables.rules.Text(1, dali::kRuleMnemonic)
                      : tables.functions.Text(1, dali::kFunMnemonic);
  };
  std::string expected[2] = {"rule a", "fn a"};
  ASSERT_EQ(mnemonic_of(0), expected[0]);
  ASSERT_EQ(mnemonic_of(1), expected[1]);
  for (int pair = 0; pair < kPairs; ++pair) {
    // Pair 0 imports "b", pair 1 "a", and so on. After a successful round the next one brings the
    // other mark, so a lost change shows as the old mark instead of passing unnoticed.
    const int variant = pair % 2 == 0 ? 1 : 0;
    const auto import = [&](int table) {
      return std::vector<std::string>{"import", project_.string(), "--table", table == 0 ? "rules" : "functions",
                                      csv[variant][table].string()};
    };
    const auto [rules, functions] = Run_Pair(import(0), import(1));
    const std::string mark = variant == 0 ? "a" : "b";
    // The expectation moves on for a table just when its import reported success. If in pair 0 the
    // rules import succeeds and the functions import is refused, "rule b" and "fn a" must be in
    // the file; a writer putting back its stale copy of the other table breaks this.
    if (Changed(rules, pair)) expected[0] = "rule " + mark;
    if (Changed(functions, pair)) expected[1] = "fn " + mark;
    ASSERT_EQ(mnemonic_of(0), expected[0]) << "pair " << pair << ": the rules";
    ASSERT_EQ(mnemonic_of(1), expected[1]) << "pair " << pair << ": the functions";
  }
}

// Whether process `pid` waits in a read of its standard input.
bool Reads_Standard_Input(pid_t pid) {
  // The kernel gives the system call's number, then its arguments in hexadecimal. For a process
  // that is running the file holds the word "running" instead: the number then fails to parse and
  // becomes 0, which is SYS_read on x86-64, but the argument stays empty and the result is false.
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first_argument;
  syscall >> number >> first_argument;
  return number == SYS_read && first_argument == "0x0";
}

// An import whose CSV comes through a pipe that has not delivered it yet holds up no other
// writer: a compile meanwhile writes the bank files, and the import then takes its table.
TEST_F(ConcurrentWriters, AnImportWaitingForItsStandardInputLetsACompileWrite) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall to see where the import waits";
  const std::string csv = dali::Table_Csv(Small_Tables("piped"), dali::DaliPage::Rules, dali::test::Dali_Strings());
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const std::string program = QM_BIN_DIR "/quillmere-cli";
  std::vector<std::string> args = {program, "import", project_.string(), "--table", "rules", "-"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must therefore stay unchanged until the
  // spawn. The list has to end with a null pointer.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  // The child must not keep the writing end: as long as it held one itself, it would not see the
  // end of its input.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t import = -1;
  ASSERT_EQ(posix_spawn(&import, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  int status = 0;
  while (!Reads_Standard_Input(import)) {
    // With WNOHANG the result is 0 while the child still runs. An import that ended early fails
    // the test here instead of leaving the loop waiting for a read that will not come.
    ASSERT_EQ(::waitpid(import, &status, WNOHANG), 0) << "the import ended before it read its input";
    std::this_thread::yield();
  }

  // The import is still held in its read, as nothing has been written to the pipe. Had it already
  // claimed the project, this compile would be refused or kept waiting.
  const test::CliRun compile = test::Run_Cli({"compile", project_.string(), "--no-check"}, ws_.Root() / "compile");
  EXPECT_EQ(compile.exit_code, 0) << compile.err;

  EXPECT_EQ(::write(input[1], csv.data(), csv.size()), static_cast<ssize_t>(csv.size()));
  ::close(input[1]);
  ASSERT_EQ(::waitpid(import, &status, 0), import);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 1 is what a refused writer returns, as in Changed. Other statuses are let through,
  // because the table read back below decides whether the import took effect.
  EXPECT_NE(WEXITSTATUS(status), 1);
  dali::DaliTables tables = Small_Tables("");
  ASSERT_TRUE(dali::Read_Dali2_File(project_ / "DALI2_Access.xml", tables.functions, tables.rules));
  EXPECT_EQ(tables.rules.Text(1, dali::kRuleMnemonic), "rule piped");
}

}  // namespace
}  // namespace qm
