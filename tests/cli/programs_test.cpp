// The scripting surface shared by every program: --help and --version answer with exit
// code 0, every quillmere-cli command lists its exit codes, and whatever a command writes
// with --json is one JSON document on stdout, its errors included.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/converter_sim.h"
#include "support/run_program.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const fs::path kBinDir = QM_BIN_DIR;

// Each program is started with scratch_ as its root, while ws_ holds the projects and target lists
// that the JSON test builds, so the two sets of files stay apart.
class ProgramsTest : public testing::Test {
 protected:
  test::ProgramRun Run(const std::string& program, std::vector<std::string> args) {
    // The program's full path becomes the first element, as a program's argument list expects;
    // args is taken by value so that the caller's list is not changed.
    args.insert(args.begin(), (kBinDir / program).string());
    return test::Run_Program(std::move(args), scratch_.Root());
  }
  test::ProgramRun Cli(std::vector<std::string> args) { return Run("quillmere-cli", std::move(args)); }

  // The names listed under "Commands:" in quillmere-cli --help.
  std::vector<std::string> Commands() {
    std::istringstream help(Cli({"--help"}).out);
    std::vector<std::string> names;
    bool listing = false;
    for (std::string line; std::getline(help, line);) {
      // Matches the end of the line, so text may stand before the word.
      if (line.ends_with("Commands:")) {
        listing = true;
      } else if (listing && line.starts_with("  ")) {
        // Takes the word that starts in the third column: in "  dump  FILE" the next space is at
        // 6, so 6 - 2 = 4 characters from position 2 give "dump". If no space follows, the count
        // is huge and substr stops at the line's end.
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
      } else if (listing) {
        // The first line that is not indented, an empty one included, ends the list, so later
        // indented sections are not taken for commands.
        break;
      }
    }
    return names;
  }

  // Stdout parsed as one JSON document whose "exit_code" (for an error) matches the run's.
  static nlohmann::json Json_Of(const test::ProgramRun& run) {
    // With false as the last argument parse does not throw but returns a discarded value. Text
    // after the document also makes it invalid, which is how a second document on stdout is
    // noticed.
    nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << run.out;
    // value() throws on anything but an object, so the kind is tested first. A document without
    // "ok" counts as a success, and a missing "exit_code" becomes -1 so that it cannot match by
    // chance.
    if (document.is_object() && document.value("ok", true) == false) {
      EXPECT_EQ(document.value("exit_code", -1), run.exit_code) << run.out;
      EXPECT_FALSE(document.value("error", "").empty()) << run.out;
    }
    return document;
  }

  test::TempWorkspace scratch_;
  test::TempWorkspace ws_;
};

TEST_F(ProgramsTest, EveryProgramAnswersHelpAndVersionWithZero) {
  std::vector<std::string> programs = {"quillmere-cli", "Ethernet_Update.exe", "converter-sim"};
#ifdef QM_WITH_UI
  // The window program is built only in some configurations, so it joins the list only where it
  // exists.
  programs.push_back("quillmere");
#endif
  for (const std::string& program : programs) {
    for (const char* ask : {"--help", "-h"}) {
      const test::ProgramRun help = Run(program, {ask});
      EXPECT_EQ(help.exit_code, 0) << program << help.err;
      EXPECT_EQ(help.out.rfind("usage: " + program, 0), 0U) << help.out;
      EXPECT_THAT(help.out, HasSubstr("exit codes:")) << program;
    }
    const test::ProgramRun version = Run(program, {"--version"});
    EXPECT_EQ(version.exit_code, 0) << program << version.err;
    // All programs must print the same version block; only the name in front differs.
    EXPECT_EQ(version.out.rfind(program + " 1.105\nsoftware code: RX40516\nweb server: ", 0), 0U) << version.out;
  }
  // Ethernet_Update.exe answers a wrong option with 1, while the simulator uses 2 for a wrong
  // command line: here a missing second flash file and port 0.
  EXPECT_EQ(Run("Ethernet_Update.exe", {"--bogus"}).exit_code, 1);
  EXPECT_EQ(Run("converter-sim", {"--flash", "f"}).exit_code, 2);
  EXPECT_EQ(Run("converter-sim", {"--flash", "f", "--esp32-flash", "g", "--port", "0"}).exit_code, 2);
}

// The simulator reads its address as quillmere-cli reads every address, and refuses a wrong
// one before it makes a flash file.
TEST_F(ProgramsTest, SimulatorReadsItsAddressAsTheCommandLineDoes) {
  // The process number picks the third part of a loopback address, so test processes running side
  // by side are unlikely to meet on one address. Process 1234, for example, gives 1234 % 250 = 234
  // and so 127.77.234.
  const std::string host = "127.77." + std::to_string(::getpid() % 250) + ".";
  // The spaces around the address must be dropped and 010 read as decimal 10, not as octal 8.
  const auto simulator = test::Start_Simulator(scratch_.Root(), " " + host + "010 ", 0);
  EXPECT_NE(simulator, nullptr) << "' " << host << "010 ' is " << host << "10";
  const fs::path flash = scratch_.Root() / "refused.bin";
  const fs::path esp32_flash = scratch_.Root() / "refused_esp32.bin";
  // Too few parts, a part above 255, a hexadecimal part and an empty text: each must be refused
  // before either flash file appears.
  for (const char* wrong : {"1.2.3", "256.1.1.1", "0x7f.0.0.1", ""}) {
    const test::ProgramRun run =
        Run("converter-sim", {"--address", wrong, "--flash", flash.string(), "--esp32-flash", esp32_flash.string()});
    EXPECT_EQ(run.exit_code, 2) << wrong;
    EXPECT_THAT(run.err, HasSubstr("is no dotted IPv4 address")) << wrong;
    EXPECT_FALSE(fs::exists(flash)) << wrong;
    EXPECT_FALSE(fs::exists(esp32_flash)) << wrong;
  }
}

// One file for both flashes would let the ESP32's writes overwrite the main processor's: refused
// first (the address given is refused too, so that nothing starts to listen whatever the order).
TEST_F(ProgramsTest, SimulatorRefusesOneFileForBothFlashes) {
  const fs::path flash = scratch_.Root() / "flash.bin";
  // The folder must exist, because the system resolves "sub/.." by going through it.
  fs::create_directories(scratch_.Root() / "sub");
  // The second path spells the same file differently, so comparing the texts is not enough. The
  // file does not exist yet either, so there is no inode to compare.
  for (const std::string& other : {flash.string(), (scratch_.Root() / "sub" / ".." / "flash.bin").string()}) {
    const test::ProgramRun run =
        Run("converter-sim", {"--address", "1.2.3", "--flash", flash.string(), "--esp32-flash", other});
    EXPECT_EQ(run.exit_code, 2) << other;
    EXPECT_THAT(run.err, HasSubstr("--flash and --esp32-flash name one file")) << other;
    EXPECT_FALSE(fs::exists(flash)) << other;
  }
}

TEST_F(ProgramsTest, EveryCommandListsItsExitCodesAndRefusesAWrongLineAsJson) {
  const std::vector<std::string> commands = Commands();
  // Names that must be found in the help, so that an empty or cut list cannot let the loop below
  // pass without testing anything.
  EXPECT_THAT(commands, testing::IsSupersetOf({"strings", "compile", "dump", "describe-update", "ping", "update"}));
  for (const std::string& command : commands) {
    const test::ProgramRun help = Cli({command, "--help"});
    EXPECT_EQ(help.exit_code, 0) << command;
    EXPECT_EQ(help.out.rfind("usage: quillmere-cli " + command, 0), 0U) << help.out;
    EXPECT_THAT(help.out, HasSubstr("\nexit codes:\n")) << command;
    EXPECT_EQ(Cli({command, "--version"}).exit_code, 0) << command;

    // The exact code is left open here; for commands with JSON output, Json_Of checks that the
    // document states the same one.
    const test::ProgramRun wrong = Cli({command, "--json", "--no-such-option"});
    EXPECT_NE(wrong.exit_code, 0) << command;
    // Commands whose help does not offer --json have no document to check, so the rest is skipped
    // for them.
    if (help.out.find("--json") == std::string::npos) continue;
    const nlohmann::json error = Json_Of(wrong);
    EXPECT_EQ(error.value("command", ""), command);
    EXPECT_EQ(error.value("ok", true), false);
    EXPECT_THAT(error.value("error", ""), HasSubstr("unknown option '--no-such-option'"));
    // The message is expected on stderr too, so a person sees it even when stdout goes to a
    // script.
    EXPECT_THAT(wrong.err, HasSubstr("unknown option")) << command;
  }
  // With no command, or an unknown one, there is no command help to consult, and the code is 2.
  EXPECT_EQ(Cli({}).exit_code, 2);
  EXPECT_EQ(Cli({"no-such-command"}).exit_code, 2);
}

TEST_F(ProgramsTest, ResultsAndFailuresAsJson) {
  const fs::path project = ws_.Root() / "PROJECTS" / "Hall";
  fs::create_directories(project / "bin");
  for (const auto& entry : fs::directory_iterator(fs::path(QM_TEST_DATA_DIR) / "image" / "sample_project"))
    fs::copy_file(entry.path(), project / entry.path().filename());

  // --no-check is needed: the same project without it is one of the failures below, with code 3.
  // The paths in the document are compared in full, and bank.bin must come first.
  const nlohmann::json compiled = Json_Of(Cli({"compile", project.string(), "--no-check", "--json"}));
  ASSERT_EQ(compiled.value("ok", false), true) << compiled;
  ASSERT_EQ(compiled["files"].size(), 3U);
  EXPECT_EQ(compiled["files"][0]["path"], (project / "bin" / "bank.bin").string());
  EXPECT_EQ(compiled["files"][0]["bytes"], 10496);

  const nlohmann::json dumped = Json_Of(Cli({"dump", (project / "bin" / "bank.bin").string(), "--json"}));
  EXPECT_EQ(dumped.value("file", ""), "bank.bin");

  const nlohmann::json described = Json_Of(
      Cli({"describe-update", "--workspace", ws_.Root().string(), "--project", "Hall", "--ip", "127.0.0.1", "--json"}));
  // The result names the description file in the workspace folder itself, not in the project's
  // folder.
  EXPECT_EQ(described.value("description", ""), (ws_.Root() / "Ethernet_Update.xml").string());

  // Reachable, or refused where the system permits no ICMP socket: JSON either way.
  const test::ProgramRun ping = Cli({"ping", "127.0.0.1", "--json"});
  const nlohmann::json pinged = Json_Of(ping);
  // Either outcome is accepted as long as "ok" and the exit code agree.
  EXPECT_EQ(pinged.value("ok", false), ping.exit_code == 0) << ping.out;

  const fs::path bad_address = ws_.Root() / "bad_address.csv";
  std::ofstream(bad_address) << "PROJECTS/Hall,1.2.3,2,1\n";  // a path is no header
  const fs::path twice = ws_.Root() / "twice.csv";
  std::ofstream(twice) << "# one converter\nPROJECTS/Hall,127.0.0.2,2,1\nPROJECTS/Hall,127.0.0.02,0,0\n";
  const fs::path short_row = ws_.Root() / "short_row.csv";
  std::ofstream(short_row) << "project,address,option,read-back\nPROJECTS/Hall,127.0.0.2,2\n";
  // As a spreadsheet saves it: a byte-order mark before the header, CR LF, ";" in Italian and German.
  const fs::path marked = ws_.Root() / "marked.csv";
  // A hexadecimal escape runs on over every hex digit after it. It ends at the "p" of project
  // here; a first column starting with a letter from a to f would be drawn into it.
  std::ofstream(marked) << "\xEF\xBB\xBFproject,address,option,read-back\r\nPROJECTS/Hall,1.2.3,2,1\r\n";
  const fs::path semicolons = ws_.Root() / "semicolons.csv";
  std::ofstream(semicolons) << "\xEF\xBB\xBFproject;address;option;read-back\r\nPROJECTS/Hall;1.2.3;2;1\r\n";
  const fs::path one_target = ws_.Root() / "one_target.csv";
  std::ofstream(one_target) << "PROJECTS/Hall,127.0.0.2,2,1\n";
  const fs::path quoted_newline = ws_.Root() / "quoted_newline.csv";
  std::ofstream(quoted_newline) << "\"PROJECTS/\nHall\",127.0.0.2,2,1\nPROJECTS/Hall,1.2.3,2,1\n";

  struct Failure {
    std::vector<std::string> args;
    int exit_code;
    const char* error;
  };
  // Some rows hold two mistakes to fix which one is reported. twice.csv repeats an address, yet
  // with --ip or --jobs 0 the option is named, so options come before the list's content. A
  // missing project folder gives 1 from compile but 3 from check.
  const Failure failures[] = {
      {{"compile", (ws_.Root() / "none").string(), "--json"}, 1, "no project folder"},
      {{"dump", project.string() + "/ParGen.xml", "--json"}, 1, "is not a bank file"},
      {{"describe-update", "--json", "--workspace", "x", "--project", "../up", "--ip", "1.2.3.4"}, 2,
       "not a valid project name"},
      {{"ping", "300.1.1.1", "--json"}, 2, "no dotted IPv4 address"},
      {{"update", project.string(), "--ip", "1.2.3", "--json"}, 2, "no dotted IPv4 address"},
      {{"compile", project.string(), "--json"}, 3, "the project has errors"},
      {{"update", "--targets", bad_address.string(), "--json"}, 2, "line 1: '1.2.3' is no dotted IPv4 address"},
      {{"update", "--targets", twice.string(), "--json"}, 2, "line 3: 127.0.0.2 is listed twice"},
      {{"update", "--targets", short_row.string(), "--json"}, 2, "line 2: expected 4 fields"},
      {{"update", "--targets", marked.string(), "--json"}, 2, "line 2: '1.2.3' is no dotted IPv4 address"},
      {{"update", "--targets", semicolons.string(), "--json"}, 2, "line 2: '1.2.3' is no dotted IPv4 address"},
      {{"update", "--targets", quoted_newline.string(), "--json"}, 2, "line 3: '1.2.3' is no dotted IPv4 address"},
      {{"update", "--targets", (ws_.Root() / "none.csv").string(), "--json"}, 2, "none.csv"},
      {{"update", "--targets", twice.string(), "--ip", "127.0.0.2", "--json"}, 2, "is given per target"},
      {{"update", "--targets", twice.string(), "--jobs", "0", "--json"}, 2, "--jobs must be"},
      {{"update", project.string(), "--jobs", "2", "--json"}, 2, "--jobs goes with --targets"},
      {{"update", "--json"}, 2, "expected PROJECT_DIR or --targets"},
      // A mistyped workspace is refused before the project is compiled or the address is tried.
      {{"update", project.string(), "--ip", "127.0.0.1", "--workspace", (ws_.Root() / "none").string(), "--json"}, 2,
       "no such workspace folder"},
      {{"update", "--targets", one_target.string(), "--workspace", (ws_.Root() / "none").string(), "--json"}, 2,
       "no such workspace folder"},
      {{"check", (ws_.Root() / "none").string(), "--json"}, 3, "no project folder"},
  };
  // Json_Of compares the code inside the document with the run's own, so each row ties three
  // things together: the process code, the document's code and the message.
  for (const Failure& failure : failures) {
    const test::ProgramRun run = Cli(failure.args);
    EXPECT_EQ(run.exit_code, failure.exit_code) << failure.error;
    EXPECT_THAT(Json_Of(run).value("error", ""), HasSubstr(failure.error));
  }
}

}  // namespace
}  // namespace qm
