/*
 * Runs describe-update as a separate process and compares the Ethernet_Update.xml it leaves in the
 * workspace with the description built in this process by Build_Update_Description, the function
 * taken as the dialog's side. The other tests cover the defaults, the help, refused input,
 * addresses as read by both describe-update and update, and a target that cannot be written. Runs
 * of one test share one workspace and so one description file; where a later run must prove that
 * it wrote nothing, the file has to be absent beforehand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform/xml_document.h"
#include "core/update/update_description.h"
#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using CliRun = test::ProgramRun;

// Runs quillmere-cli describe-update with exactly these arguments (no shell in between).
CliRun Run_Describe_Update(const std::vector<std::string>& arguments, const fs::path& scratch) {
  // The arguments reach the program as they are, which the cases with an empty text, outer blanks
  // or a control character depend on.
  std::vector<std::string> argv_text = {QM_BIN_DIR "/quillmere-cli", "describe-update"};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  return test::Run_Program(std::move(argv_text), scratch);
}

class DescribeUpdateTest : public testing::Test {
 protected:
  // The Demo folder stays empty: a description can be made without any project file. The second
  // workspace takes what the runs need for themselves, apart from the one under test.
  DescribeUpdateTest() {
    fs::create_directories(workspace.Root() / "PROJECTS" / "Demo");
    fs::create_directories(scratch.Root());
  }

  // Gives the two required options other than --ip, then the extra ones. A caller has to add --ip
  // itself to get a complete command line.
  std::vector<std::string> Arguments(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--workspace", workspace.Root().string(), "--project", "Demo"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // What the update dialog writes for the same choices in this workspace.
  std::string Dialog_Description(UpdateOption option, bool read_back, std::array<std::string, 4> address) const {
    // The folders are derived from the same workspace root that Arguments passes to the program;
    // with another root the two texts could differ for reasons that have nothing to do with the
    // choices.
    UpdateRequest request;
    request.address = std::move(address);
    request.option = option;
    request.read_back = read_back;
    request.exe_dir = workspace.Root();
    request.master_dir = workspace.Root() / "MASTER";
    request.active_project_dir = workspace.Root() / "PROJECTS" / "Demo";
    pugi::xml_document doc;
    Build_Update_Description(request, doc);
    return xml::Serialize(doc);
  }

  fs::path Description() const { return workspace.Root() / "Ethernet_Update.xml"; }

  test::TempWorkspace workspace;
  test::TempWorkspace scratch;
};

TEST_F(DescribeUpdateTest, WritesWhatTheUpdateDialogWritesForEachChoice) {
  // The six runs write to the same path, so from the second one on the program also has to replace
  // an existing description.
  for (const int option : {0, 1, 2}) {
    for (const bool read_back : {false, true}) {
      SCOPED_TRACE(testing::Message() << "option " << option << " read-back " << read_back);
      const CliRun run = Run_Describe_Update(
          Arguments({"--ip", "127.0.0.1", "--option", std::to_string(option), "--read-back", read_back ? "1" : "0"}),
          scratch.Root());
      ASSERT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, Description().string() + "\n");
      // The digit on the command line is the numeric value of UpdateOption, hence the cast. The
      // texts are compared byte for byte, layout included.
      EXPECT_EQ(test::Read_File(Description()),
                Dialog_Description(static_cast<UpdateOption>(option), read_back, {"127", "0", "0", "1"}));
    }
  }
}

TEST_F(DescribeUpdateTest, WithoutOptionAndReadBackTheDialogsFirstChoicesApply) {
  const CliRun run = Run_Describe_Update(Arguments({"--ip", "192.168.2.205"}), scratch.Root());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(test::Read_File(Description()),
            Dialog_Description(UpdateOption::FirmwareAndConfiguration, true, {"192", "168", "2", "205"}));
}

TEST_F(DescribeUpdateTest, HelpDescribesTheCommand) {
  const CliRun run = Run_Describe_Update({"--help"}, scratch.Root());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, testing::HasSubstr("--workspace DIR"));
  EXPECT_THAT(run.out, testing::HasSubstr("--read-back"));
}

// Refused input is one line on stderr, a non-zero exit, and no description written.
TEST_F(DescribeUpdateTest, RefusesBadInputWithOneLine) {
  const std::string ws = workspace.Root().string();
  // In turn: no arguments, each of the three required options left out, --ip without its value, an
  // unknown option, an option given twice, and a word that belongs to no option.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"--workspace", ws, "--project", "Demo"},
      {"--workspace", ws, "--ip", "127.0.0.1"},
      {"--project", "Demo", "--ip", "127.0.0.1"},
      {"--workspace", ws, "--project", "Demo", "--ip"},
      {"--workspace", ws, "--project", "Demo", "--ip", "127.0.0.1", "--colour", "red"},
      {"--workspace", ws, "--project", "Demo", "--ip", "127.0.0.1", "--ip", "127.0.0.2"},
      {"--workspace", ws, "--project", "Demo", "127.0.0.1"},
  };
  // The empty name, "." and ".." lead to folders that do exist, so testing for existence alone
  // would let them through. "Other" is a well-formed name without a folder. In "De\x01mo" the
  // escape ends before the m, which is no hexadecimal digit.
  for (const char* project : {"", ".", "..", "../Demo", "a/b", "a\\b", "De\x01mo", "Other"}) {
    cases.push_back({"--workspace", ws, "--project", project, "--ip", "127.0.0.1"});
  }
  // The option has to be exactly one of the texts 0, 1 and 2: "01" is refused, although an address
  // part may carry a leading zero.
  for (const char* option : {"3", "-1", "01", "", "x"}) {
    cases.push_back({"--workspace", ws, "--project", "Demo", "--ip", "127.0.0.1", "--option", option});
  }
  for (const char* read_back : {"2", "yes", ""}) {
    cases.push_back({"--workspace", ws, "--project", "Demo", "--ip", "127.0.0.1", "--read-back", read_back});
  }
  cases.push_back({"--workspace", (workspace.Root() / "missing").string(), "--project", "Demo", "--ip", "127.0.0.1"});

  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& arg : args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    const CliRun run = Run_Describe_Update(args, scratch.Root());
    EXPECT_NE(run.exit_code, 0);
    // A value of -1 would pass the line above, yet a process cannot exit with it: exit statuses
    // run from 0 to 255.
    EXPECT_NE(run.exit_code, -1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Nothing deletes the description between the cases, so a file written by one of them would
    // fail the later ones as well.
    EXPECT_FALSE(fs::exists(Description()));
  }
}

// describe-update and update read an address by one rule, the update dialog's: blanks
// around the text and its parts dropped, four decimal parts 0 to 255, "010" read as 10.
// update's project has check errors, so that an accepted address stops at the check
// (exit 11) before anything is sent.
TEST_F(DescribeUpdateTest, DescribeUpdateAndUpdateReadEveryAddressAlike) {
  // update is given the path of this project, while describe-update goes on using Demo by name;
  // the address is what the two runs have in common.
  const fs::path project = workspace.Root() / "PROJECTS" / "Hall";
  fs::create_directories(project / "bin");
  for (const auto& entry : fs::directory_iterator(fs::path(QM_TEST_DATA_DIR) / "image" / "sample_project")) {
    fs::copy_file(entry.path(), project / entry.path().filename());
  }
  struct AddressCase {
    const char* text;
    const char* read;  // nullptr: refused
  };
  // 256 and 1270 are out of range, "0x7f" is not decimal, a sign is refused even before a valid
  // number, and a host name is refused rather than looked up.
  const AddressCase cases[] = {
      {"127.0.0.1", "127.0.0.1"},    {"010.0.0.1", "10.0.0.1"},    {"127.0.0.01", "127.0.0.1"},
      {" 127.0.0.1", "127.0.0.1"},   {"127.0.0.1 ", "127.0.0.1"},  {"127 . 0.0.1", "127.0.0.1"},
      {"", nullptr},                 {"127.0.0", nullptr},         {"127.0.0.1.5", nullptr},
      {"256.0.0.1", nullptr},        {"127..0.1", nullptr},        {"127.0.0.-1", nullptr},
      {"127.0.0.+1", nullptr},       {"a.b.c.d", nullptr},         {"0x7f.0.0.1", nullptr},
      {"1270.0.0.1", nullptr},       {"converter.local", nullptr},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const CliRun described = Run_Describe_Update(Arguments({"--ip", c.text}), scratch.Root());
    const CliRun updated = test::Run_Program(
        {QM_BIN_DIR "/quillmere-cli", "update", project.string(), "--ip", c.text, "--workspace",
         workspace.Root().string()},
        scratch.Root());
    if (c.read != nullptr) {
      EXPECT_EQ(described.exit_code, 0) << described.err;
      EXPECT_THAT(test::Read_File(Description()), testing::HasSubstr(std::string("<IP_Address_Dev>") + c.read + "<"));
      EXPECT_EQ(updated.exit_code, 11) << updated.err;
    } else {
      EXPECT_EQ(described.exit_code, 2);
      EXPECT_EQ(updated.exit_code, 2);
      for (const CliRun* run : {&described, &updated}) {
        // The message quotes the text as it was typed, not a trimmed form of it.
        EXPECT_THAT(run->err, testing::HasSubstr("'" + std::string(c.text) + "' is no dotted IPv4 address"));
      }
      EXPECT_FALSE(fs::exists(Description()));
    }
    // Clears the way for the next case, whose check for an absent file would otherwise see this
    // one's. Removing a file that is not there is no error.
    fs::remove(Description());
  }
}

// A folder standing where the description goes cannot be replaced by a file.
TEST_F(DescribeUpdateTest, DescriptionThatCannotBeWrittenIsReported) {
  // The entry inside keeps the folder from being removed as an empty one. Afterwards it must still
  // be there, and the status is 1, distinct from the 2 of a bad address.
  fs::create_directories(Description() / "keep");
  const CliRun run = Run_Describe_Update(Arguments({"--ip", "127.0.0.1"}), scratch.Root());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, testing::HasSubstr("Ethernet_Update.xml"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(fs::is_directory(Description() / "keep"));
}

}  // namespace
}  // namespace qm
