// The Windows quillmere-cli.exe of the cross build, run under Wine, against the Linux build:
// on the same project folders both write the same bytes (standard output, standard error,
// exit code, bank files and report).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"
#include "support/wine.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::vector<test::ProgramRun> runs;       // one per command, in order
  std::map<std::string, std::string> files;  // every file of the project folder afterwards
};

// The commands on one project folder `p`, in the order an engineer would give them.
std::vector<std::vector<std::string>> Commands(const fs::path& p) {
  const std::string project = p.string();
  std::vector<std::vector<std::string>> commands = {
      {"check", project},
      {"check", project, "--json"},
      {"compile", project, "--no-check"},
      {"report", project},
      {"report", project, "--language", "Deutsch", "--language-dir", QM_LANGUAGES_DIR, "-o", (p / "report.html").string()},
      {"strings"},
  };
  for (const char* bank : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
    commands.push_back({"dump", (p / "bin" / bank).string()});
    commands.push_back({"dump", (p / "bin" / bank).string(), "--json"});
  }
  return commands;
}

class WindowsBuild : public ::testing::Test {
 protected:
  // Runs every command with `program` (its first words) on a fresh copy of `fixture` at the
  // same place for both builds, so that even the paths in their texts agree.
  Outcome Run_All(const std::vector<std::string>& program, const fs::path& fixture) {
    const fs::path project = ws_.Root() / "project";
    fs::remove_all(project);
    fs::create_directories(project / "bin");
    fs::copy(fixture, project, fs::copy_options::recursive);
    Outcome outcome;
    for (const std::vector<std::string>& command : Commands(project)) {
      std::vector<std::string> argv = program;
      argv.insert(argv.end(), command.begin(), command.end());
      outcome.runs.push_back(test::Run_Program(argv, ws_.Root() / "scratch"));
    }
    for (const auto& entry : fs::recursive_directory_iterator(project)) {
      if (entry.is_regular_file()) outcome.files[fs::relative(entry.path(), project).string()] = test::Read_File(entry.path());
    }
    return outcome;
  }

  test::TempWorkspace ws_;
};

TEST_F(WindowsBuild, CheckCompileReportAndDumpWriteWhatTheLinuxBuildWrites) {
  const fs::path windows_cli = test::Windows_Bin_Dir() / "quillmere-cli.exe";
  if (!fs::exists(windows_cli)) GTEST_SKIP() << "no Windows build in " << test::Windows_Bin_Dir();
  const auto wine = test::Test_Wine(ws_.Root());
  if (!wine) GTEST_SKIP() << "no Wine installed";
  // The first run makes the prefix, and Wine says so on standard error.
  ASSERT_EQ(test::Run_Program({wine->string(), windows_cli.string(), "--version"}, ws_.Root() / "scratch").exit_code, 0);
  const fs::path data = QM_TEST_DATA_DIR;
  for (const fs::path& fixture : {data / "image" / "sample_project", data / "check" / "errors", data / "check" / "warnings"}) {
    SCOPED_TRACE(fixture.string());
    const Outcome linux_build = Run_All({QM_BIN_DIR "/quillmere-cli"}, fixture);
    const Outcome windows_build = Run_All({wine->string(), windows_cli.string()}, fixture);
    const std::vector<std::vector<std::string>> commands = Commands(ws_.Root() / "project");
    ASSERT_EQ(windows_build.runs.size(), linux_build.runs.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
      SCOPED_TRACE(commands[i][0] + (commands[i].size() > 2 ? " " + commands[i].back() : ""));
      EXPECT_EQ(windows_build.runs[i].exit_code, linux_build.runs[i].exit_code);
      EXPECT_EQ(windows_build.runs[i].out, linux_build.runs[i].out);
      EXPECT_EQ(windows_build.runs[i].err, linux_build.runs[i].err);
    }
    EXPECT_EQ(linux_build.files.size(), 7U) << "three project files, three bank files and the report";
    for (const auto& [name, bytes] : linux_build.files) {
      EXPECT_EQ(windows_build.files.count(name) ? windows_build.files.at(name) : "(missing)", bytes) << name;
    }
    EXPECT_EQ(windows_build.files.size(), linux_build.files.size());
  }
}

}  // namespace
}  // namespace qm
