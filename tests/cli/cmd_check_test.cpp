/*
 * Runs the check command on fixture projects with known problems and compares exit status and
 * findings with what is expected, then holds compile against the same findings. JSON output passes
 * through Places, which turns a problem into one short string, so that a run compares as an
 * ordered vector. Fixtures that are just checked are read where they lie; a project that is
 * damaged or compiled is first copied into the temporary workspace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kCheckData = fs::path(QM_TEST_DATA_DIR) / "check";

class CheckCommand : public ::testing::Test {
 protected:
  test::CliRun Cli(const std::vector<std::string>& args) { return test::Run_Cli(args, ws_.Root()); }

  // A copy of a fixture project with its bin folder.
  fs::path Project(const std::string& fixture) {
    const fs::path dir = ws_.Root() / fixture;
    fs::create_directories(dir / "bin");
    // The fixture folder must hold plain files and no folder, since copy_file throws on a
    // directory. It also throws when the target exists, so a test can copy the same fixture once.
    for (const auto& entry : fs::directory_iterator(kCheckData / fixture)) {
      fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    return dir;
  }

  test::TempWorkspace ws_;
};

// "file:table:row:column:severity" of every problem of a JSON document, in order.
std::vector<std::string> Places(const std::string& json) {
  // The pattern needs the five keys in exactly this order and a row made of digits. A problem
  // written otherwise is skipped here and shows up as a missing entry in the caller's comparison.
  static const std::regex problem(
      R"re(\{\s*"file": "([^"]*)",\s*"table": "([^"]*)",\s*"row": (\d+),\s*"column": "([^"]*)",\s*"severity": "(\w+)")re");
  std::vector<std::string> places;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), problem); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // A problem of the whole file has an empty table and column and row 0: the damaged fixture
    // gives "ParGen.xml::0::error".
    places.push_back(m[1].str() + ":" + m[2].str() + ":" + m[3].str() + ":" + m[4].str() + ":" + m[5].str());
  }
  return places;
}

// The exit status follows the worst finding: 0 for none, 1 when there are just warnings, 2 as soon
// as one error is among them, as in "errors", which lists both kinds. The vectors compare in
// order, so a change in the sequence of the checks fails here too.
TEST_F(CheckCommand, EachFixtureListsExactlyItsSeededProblems) {
  const std::string functions = "DALI2_Access.xml:DALI2_Functions_Rules:";
  const std::string rules = "DALI2_Access.xml:DALI2_SetAccess_Rules:";
  const struct {
    const char* fixture;
    int exit_code;
    std::vector<std::string> places;
  } cases[] = {
      {"clean", 0, {}},
      {"warnings",
       1,
       {"ParGen.xml:Par_Gen:0:MTCPs_SUB3:warning", functions + "1:Next_Function:warning",
        functions + "3:Function:warning", rules + "2:DeviceSensor:warning", rules + "3:Function:warning",
        rules + "4:ChannelNumber:warning"}},
      {"errors",
       2,
       {"ParGen.xml:Par_Gen:0:MTCPs_IP1:error", "ParGen.xml:Par_Gen:0:DALI_CONSOLE_PORT:error",
        functions + "3:Function:error", rules + "2:DeviceSensor:error", functions + "1:Condition:error", functions + "1:Value:error", functions + "1:Next_Function:error",
        rules + "1:Type:error", rules + "1:ChannelNumber:error", rules + "1:Function:error",
        rules + "1:Position:error", functions + "1:Function:warning", functions + "2:Function:warning"}},
      {"list_cells",
       2,
       {functions + "2:Val:error", functions + "2:Function:error", functions + "2:Condition:error",
        functions + "2:Channel:error", rules + "1:NumBytes:error"}},
      {"damaged", 2, {"ParGen.xml::0::error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const test::CliRun run = Cli({"check", (kCheckData / c.fixture).string(), "--json"});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(Places(run.out), c.places) << run.out;
    // Places picks out matches and ignores what stands around them, so text printed before or
    // after the JSON document would go unnoticed without this line.
    EXPECT_TRUE(run.out.starts_with("{\n") && run.out.ends_with("}\n")) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

TEST_F(CheckCommand, LinesInTheChosenLanguage) {
  const std::string project = (kCheckData / "errors").string();
  const test::CliRun english = Cli({"check", project});
  EXPECT_EQ(english.exit_code, 2);
  // The first line is compared whole, which fixes the layout "file:table:row:column: severity:
  // message" along with the wording.
  EXPECT_EQ(english.out.substr(0, english.out.find('\n')),
            "ParGen.xml:Par_Gen:0:MTCPs_IP1: error: Error Ethernet!! IP Address 1 must be between 0 and 255");
  EXPECT_NE(english.out.find("DALI2_Access.xml:DALI2_SetAccess_Rules:2:DeviceSensor: error: Set Access - Error Row 2!! "
                             "Dev/Sen is empty"),
            std::string::npos)
      << english.out;

  const test::CliRun italian = Cli({"check", project, "--language", "Italiano"});
  EXPECT_EQ(italian.exit_code, 2);
  EXPECT_NE(italian.out.find("Imposta Accesso - Errore riga 2!! Disp/Sens è vuoto"), std::string::npos) << italian.out;
}

TEST_F(CheckCommand, WhatCannotBeReadOrAsked) {
  const fs::path unreadable = Project("clean");
  // A folder under the file's name makes the read fail for every user, root included, which taking
  // away the read permission would not.
  fs::remove(unreadable / "DALI_Access.xml");
  fs::create_directory(unreadable / "DALI_Access.xml");
  // Status 3 stands for a project that cannot be read, 4 for a command line that cannot be
  // understood. The last two cases name the same unreadable project and still expect 4, so the
  // arguments are judged first.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {"a file that is a folder", {"check", unreadable.string()}, 3},
      {"no project folder", {"check", (ws_.Root() / "none").string()}, 3},
      {"no argument", {"check"}, 4},
      {"unknown option", {"check", unreadable.string(), "--xml"}, 4},
      {"language without name", {"check", unreadable.string(), "--language"}, 4},
  };
  for (const auto& c : cases) {
    const test::CliRun run = Cli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << run.out << run.err;
  }
  // An unreadable file is reported among the findings on standard output, with table and column
  // empty and row 0.
  EXPECT_NE(Cli({"check", unreadable.string()}).out.find("DALI_Access.xml::0:: error: "), std::string::npos);
}

TEST_F(CheckCommand, CompileRefusesErrorsUnlessTold) {
  const fs::path errors = Project("errors");
  const test::CliRun refused = Cli({"compile", errors.string()});
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_NE(refused.err.find("quillmere-cli compile: ParGen.xml:Par_Gen:0:MTCPs_IP1: error: "), std::string::npos);
  // This must come before the run with --no-check, which fills the same bin folder. The refused
  // compile has to leave it as empty as Project made it.
  EXPECT_TRUE(fs::is_empty(errors / "bin"));

  const test::CliRun unchecked = Cli({"compile", errors.string(), "--no-check"});
  EXPECT_EQ(unchecked.exit_code, 0) << unchecked.err;
  EXPECT_TRUE(fs::exists(errors / "bin" / "bank.bin"));

  // Warnings are printed and stop nothing.
  const fs::path warnings = Project("warnings");
  const test::CliRun warned = Cli({"compile", warnings.string()});
  EXPECT_EQ(warned.exit_code, 0) << warned.err;
  EXPECT_NE(warned.err.find(": warning: "), std::string::npos);
  EXPECT_TRUE(fs::exists(warnings / "bin" / "bank.bin"));
}

// Hundreds of warnings, far more text than one write takes: the compile's standard error
// holds every line the check lists, whole, once and in its order, each after the command.
TEST_F(CheckCommand, CompilePrintsEveryWarningLineOfTheCheck) {
  const fs::path project = ws_.Root() / "many_warnings";
  fs::create_directories(project / "bin");
  std::string rules;
  for (int row = 0; row < 256; ++row) {
    rules += "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"" +
             std::to_string(row % 8) +
             "\" Instance=\"1\" Command=\"3\" TimeSend=\"100\" TimeOut=\"5000\" Position=\"0\" NumBytes=\"2\"/>";
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the check reads it.
  std::ofstream(project / "DALI2_Access.xml") << "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules>"
                                              << rules << "</DALI2_SetAccess_Rules></DALI2_Access>";
  const test::CliRun checked = Cli({"check", project.string()});
  // Guards the premise of the test: were the messages to become shorter, the comparison below
  // could pass without long output having been tried.
  ASSERT_GT(checked.out.size(), 64U * 1024) << checked.err;
  std::string expected;
  // Cuts the output after each newline and puts the command's name before the piece. For "a\nb\n"
  // the cuts end at 1 and 3; the next search starts at 4, the end of the text, finds nothing and
  // stops the loop.
  for (std::size_t at = 0, end; (end = checked.out.find('\n', at)) != std::string::npos; at = end + 1) {
    expected += "quillmere-cli compile: " + checked.out.substr(at, end + 1 - at);
  }
  const test::CliRun compiled = Cli({"compile", project.string()});
  EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
  EXPECT_EQ(compiled.err, expected);
}

}  // namespace
}  // namespace qm
