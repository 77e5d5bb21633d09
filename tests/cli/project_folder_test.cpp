// Every command that reads a project refuses a folder that is none (no ParGen.xml,
// DALI_Access.xml or DALI2_Access.xml: `/` or a home with a bin) and a project file that is a
// symbolic link out of the project, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/file_bytes.h"
#include "support/project_copies.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

class ProjectFolder : public ::testing::Test {
 protected:
  CliRun Cli(const std::vector<std::string>& args) { return test::Run_Cli(args, copies_.Root()); }

  // Every command that reads the project in `dir`, with whatever else it needs.
  std::vector<std::vector<std::string>> Readers_Of(const fs::path& dir) {
    const fs::path sample = copies_.Copy("sample");
    const fs::path csv = copies_.Root() / "devices.csv";
    std::ofstream(csv, std::ios::binary) << Cli({"export", sample.string(), "--table", "devices"}).out;
    const fs::path targets = copies_.Root() / (dir.filename().string() + "-targets.csv");
    std::ofstream(targets) << dir.string() << ",127.0.0.1,2,0\n";
    const std::string workspace = copies_.Root().string();
    return {{"compile", dir.string()},
            {"compile", dir.string(), "--no-check"},
            {"update", dir.string(), "--ip", "127.0.0.1", "--option", "2", "--workspace", workspace},
            {"update", "--targets", targets.string(), "--workspace", workspace},
            {"check", dir.string()},
            {"report", dir.string()},
            {"export", dir.string(), "--table", "devices"},
            {"import", dir.string(), "--table", "devices", csv.string()},
            {"diff", dir.string(), sample.string()},
            {"diff", sample.string(), dir.string()},
            {"diff", dir.string(), "--last-update"},
            {"history", dir.string()}};
  }

  static std::string Listing(const fs::path& dir) {
    std::string names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) names += entry.path().string() + "\n";
    return names;
  }

  test::ProjectCopies copies_;
};

TEST_F(ProjectFolder, AFolderWithoutProjectFilesIsRefusedByEveryCommand) {
  const fs::path none = copies_.Root() / "none";
  fs::create_directories(none / "bin");
  std::ofstream(none / "notes.txt") << "not a project";
  const std::string before = Listing(none);
  for (const auto& args : Readers_Of(none)) {
    const CliRun run = Cli(args);
    EXPECT_NE(run.exit_code, 0) << args[0];
    // A batch names each target's reason in its line on stdout.
    EXPECT_NE((run.err + run.out).find(none.string() + ": not a project folder: no ParGen.xml, DALI_Access.xml or DALI2_Access.xml"),
              std::string::npos)
        << args[0] << ": " << run.err;
    EXPECT_EQ(Listing(none), before) << args[0];
  }
  // One file of the three is enough.
  const fs::path one = copies_.Root() / "one";
  fs::create_directories(one / "bin");
  fs::copy_file(copies_.Copy("full") / "ParGen.xml", one / "ParGen.xml");
  EXPECT_EQ(Cli({"compile", one.string(), "--no-check"}).exit_code, 0);
  EXPECT_EQ(Cli({"history", one.string()}).exit_code, 0);
}

TEST_F(ProjectFolder, AProjectFileLinkedOutOfTheProjectIsRefusedByEveryCommand) {
  const fs::path outside = copies_.Root() / "outside.xml";
  std::ofstream(outside) << "<DALI_Access><SECRET>outside</SECRET></DALI_Access>";
  const fs::path linked = copies_.Copy("linked");
  fs::remove(linked / "DALI_Access.xml");
  fs::create_symlink(outside, linked / "DALI_Access.xml");
  const std::string before = Listing(linked);
  for (const auto& args : Readers_Of(linked)) {
    const CliRun run = Cli(args);
    EXPECT_NE(run.exit_code, 0) << args[0];
    EXPECT_NE((run.err + run.out).find("DALI_Access.xml is a symbolic link that leads out of its folder"), std::string::npos)
        << args[0] << ": " << run.err;
    EXPECT_EQ(run.out.find("SECRET"), std::string::npos) << args[0];
    EXPECT_EQ(Listing(linked), before) << args[0];
  }
  EXPECT_EQ(test::Read_File(outside), "<DALI_Access><SECRET>outside</SECRET></DALI_Access>");
  // A link that stays inside the project is followed.
  const fs::path inside = copies_.Copy("inside");
  fs::rename(inside / "DALI_Access.xml", inside / "devices.xml");
  fs::create_symlink("devices.xml", inside / "DALI_Access.xml");
  EXPECT_EQ(Cli({"export", inside.string(), "--table", "devices"}).exit_code, 0);
}

// The files beside the three that the commands read, the handover fields and the update
// history, are not followed out of the project either: nothing of the target is shown, and
// saving the fields neither copies it in nor writes through the link.
TEST_F(ProjectFolder, TheHandoverFileAndTheHistoryLinkedOutAreNotFollowed) {
  struct Case {
    const char* file;
    const char* outside_text;
    std::vector<std::vector<std::string>> commands;  // after the project folder
  };
  const std::string record = R"({"time":"SECRET","address":"127.0.0.1","option":0,"read_back":true,"exit_code":0,)"
                             R"("files":[{"name":"bank.bin","size":10496,"crc32":"0123ABCD"},)"
                             R"({"name":"bank_ESP32_1.bin","size":2048,"crc32":"FFFFFFFF"},)"
                             R"({"name":"bank_ESP32_2.bin","size":8448,"crc32":"00000000"}]})" "\n";
  const Case cases[] = {
      {"Report.xml", "<Report><Site>SECRET</Site><Other>SECRET</Other></Report>",
       {{"report"}, {"report", "--save-fields", "--site", "Hall"}}},
      {"history.jsonl", record.c_str(), {{"history"}, {"history", "--json"}, {"diff", "--last-update"}}},
  };
  for (const Case& c : cases) {
    const fs::path outside = copies_.Root() / (std::string("outside-") + c.file);
    std::ofstream(outside) << c.outside_text;
    const fs::path linked = copies_.Copy(std::string("linked-") + c.file);
    fs::create_symlink(outside, linked / c.file);
    for (const auto& command : c.commands) {
      std::vector<std::string> args = {command[0], linked.string()};
      args.insert(args.end(), command.begin() + 1, command.end());
      const CliRun run = Cli(args);
      EXPECT_NE(run.exit_code, 0) << c.file << " " << command[0];
      EXPECT_NE(run.err.find(std::string(c.file) + " is a symbolic link that leads out of its folder"), std::string::npos)
          << c.file << " " << command[0] << ": " << run.err;
      EXPECT_EQ((run.out + run.err).find("SECRET\""), std::string::npos) << c.file << " " << command[0];
      EXPECT_EQ(run.out.find(">SECRET<"), std::string::npos) << c.file << " " << command[0];
      EXPECT_TRUE(fs::is_symlink(linked / c.file)) << c.file << " " << command[0];
    }
    EXPECT_EQ(test::Read_File(outside), c.outside_text) << c.file;
  }
}

}  // namespace
}  // namespace qm
