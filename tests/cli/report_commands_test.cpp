// quillmere-cli diff and history: exit codes, and output that a JSON parser reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json/json_reader.h"
#include "core/report/handover_fields.h"
#include "core/update/update_history.h"
#include "support/cli_run.h"
#include "support/project_copies.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using json::DumpNode;

using test::CliRun;

// GoogleTest builds a fresh fixture for each test, so a test may edit, update or damage its
// project copies without another test seeing it.
class ReportCommands : public ::testing::Test {
 protected:
  CliRun Cli(const std::vector<std::string>& args) { return test::Run_Cli(args, copies_.Root()); }

  test::ProjectCopies copies_;
};

// Exit code 1 is kept for a comparison that worked and found a difference. Every failure must give
// 2 instead, so that a script can tell "different" from "could not compare".
TEST_F(ReportCommands, DiffExitCodesTellEqualDifferentAndError) {
  const fs::path a = copies_.Copy("a");
  const fs::path same = copies_.Copy("same");
  // Each replacement names a file, the text to find and the text to put there. Here only the board
  // id moves, from 17 to 18, which is the pair the output must show.
  const fs::path other = copies_.Copy("other", {{"ParGen.xml", "<SERIAL_ID_BOARD>17<", "<SERIAL_ID_BOARD>18<"}});
  EXPECT_EQ(Cli({"diff", a.string(), same.string()}).exit_code, 0);
  const CliRun differ = Cli({"diff", a.string(), other.string()});
  EXPECT_EQ(differ.exit_code, 1);
  EXPECT_NE(differ.out.find("ParGen.id_board: 17 -> 18"), std::string::npos) << differ.out;
  // The wrong calls are a single operand, a folder against a file, a folder that does not exist,
  // an unknown option, and --last-update on a copy that has no update recorded yet.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"diff", a.string()}, {"diff", a.string(), (a / "ParGen.xml").string()},
        {"diff", a.string(), (a / "nothing").string()}, {"diff", "--frobnicate", a.string(), a.string()},
        {"diff", a.string(), "--last-update"}}) {
    const CliRun run = Cli(wrong);
    EXPECT_EQ(run.exit_code, 2) << wrong.back();
    EXPECT_FALSE(run.err.empty());
  }
}

// A side that does not exist is named as missing, whichever side it is and whatever the
// other is; only a folder against a file is refused as such.
TEST_F(ReportCommands, DiffNamesTheSideThatIsMissing) {
  const fs::path a = copies_.Copy("a");
  const std::string none = (copies_.Root() / "none").string();
  const std::string bank = (a / "bin" / "bank.bin").string();
  // The compile creates bin/bank.bin. Without it the cases below that use the bank file as the
  // existing side would have nothing on either side and would test another error.
  ASSERT_EQ(Cli({"compile", a.string(), "--no-check"}).exit_code, 0);
  const struct {
    std::vector<std::string> operands;
    std::string error;
  } cases[] = {
      {{a.string(), none}, "no project folder " + none},
      {{none, a.string()}, "no project folder " + none},
      {{bank, none}, "Cannot read file " + none},
      {{none, bank}, "Cannot read file " + none},
      {{a.string(), bank}, "cannot compare a project folder with a file"},
  };
  // The side that exists decides the wording for the missing one: beside a project the missing
  // path is called a project folder, beside a bank file it is called a file. The last case has
  // both sides present, so only their kinds clash.
  for (const auto& each : cases) {
    const CliRun run = Cli({"diff", each.operands[0], each.operands[1]});
    EXPECT_EQ(run.exit_code, 2) << each.error;
    EXPECT_NE(run.err.find(each.error), std::string::npos) << run.err;
  }
}

// Two cells of one project file are edited, and two differences are expected in the image part as
// well as in the files part. The trailing space added to "Lamp" makes sure that a change in blanks
// alone is not lost.
TEST_F(ReportCommands, DiffJsonReadsBackWithBothPartsAndTheChecksums) {
  const fs::path a = copies_.Copy("a");
  const fs::path b = copies_.Copy("b", {{"DALI2_Access.xml", "Val=\"128\"", "Val=\"100\""},
                                        {"DALI2_Access.xml", "Mnemonic=\"Lamp\"", "Mnemonic=\"Lamp \""}});
  const CliRun run = Cli({"diff", a.string(), b.string(), "--json"});
  ASSERT_EQ(run.exit_code, 1) << run.err;
  const std::optional<DumpNode> tree = json::Parse_Json(run.out);
  ASSERT_TRUE(tree) << run.out;
  EXPECT_EQ(tree->Find("equal")->scalar(), "false");
  const DumpNode& image_differences = *tree->Find("image")->Find("differences");
  // The size is asserted, not just expected, because the next lines index into the list and a
  // shorter one would be read out of bounds.
  ASSERT_EQ(image_differences.items().size(), 2U) << run.out;
  EXPECT_EQ(image_differences.items()[0].Find("path")->scalar(), "bank.bin:function_rules[1].brightness");
  EXPECT_EQ(image_differences.items()[0].Find("before")->scalar(), "128");
  EXPECT_EQ(image_differences.items()[0].Find("after")->scalar(), "100");
  EXPECT_EQ(tree->Find("files")->Find("differences")->items().size(), 2U);
  const DumpNode& checksums = *tree->Find("checksums");
  // The edit reaches the first checksum and leaves the second alone, so both answers of "same" are
  // seen. The third entry only has to be there.
  ASSERT_EQ(checksums.items().size(), 3U);
  EXPECT_EQ(checksums.items()[0].Find("same")->scalar(), "false");
  EXPECT_EQ(checksums.items()[1].Find("same")->scalar(), "true");
}

TEST_F(ReportCommands, HistoryPrintsRecordsAndWarnsOfDamagedLines) {
  const fs::path project = copies_.Copy("a");
  // A project without any update is no error and prints nothing, not even a heading.
  EXPECT_EQ(Cli({"history", project.string()}).out, "");
  UpdateRecord record;
  record.time = "2026-12-21T08:15:00Z";
  record.address = "127.0.0.1";
  // The last summary has no value in its fourth member, so the comparison at the end of the test
  // also covers an optional that is empty.
  record.files = {image::BankFileSummary{"bank.bin", 10496, "0123ABCD", 1},
                  image::BankFileSummary{"bank_ESP32_1.bin", 2048, "89ABCDEF", 2},
                  image::BankFileSummary{"bank_ESP32_2.bin", 8448, "00000000", std::nullopt}};
  ASSERT_TRUE(Append_Update_Record(project, record));
  std::ofstream(project / kHistoryFileName, std::ios::app) << "{broken\n";

  const CliRun text = Cli({"history", project.string()});
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_NE(text.out.find("2026-12-21T08:15:00Z  127.0.0.1  option 0  read-back 1  exit 0  bank.bin 10496 0123ABCD"),
            std::string::npos)
      << text.out;
  // The warning goes to the error stream and the exit code stays 0: one damaged line does not hide
  // the records that can be read.
  EXPECT_NE(text.err.find("line 2"), std::string::npos) << text.err;

  const CliRun json = Cli({"history", project.string(), "--json"});
  const std::optional<DumpNode> tree = json::Parse_Json(json.out);
  ASSERT_TRUE(tree) << json.out;
  const DumpNode* updates = tree->Find("updates");
  ASSERT_TRUE(updates) << json.out;
  ASSERT_EQ(updates->items().size(), 1U);
  // The element is rendered back to a single line and read with the reader of the history file
  // itself. Equality with the record shows that --json loses no member and uses the form of the
  // stored lines.
  EXPECT_EQ(Record_From_Line(json::Render_Json_Line(updates->items()[0])), record);
}

// A folder that is no project is the caller's mistake (exit 2, with the reason); a history
// that cannot be read is the project's (exit 1).
TEST_F(ReportCommands, HistoryRefusesAFolderThatIsNoProjectAndAnUnreadableHistory) {
  const fs::path empty = copies_.Root() / "empty";
  fs::create_directories(empty);
  const fs::path folder_for_file = copies_.Copy("a");
  // A folder that bears the history's name makes reading it fail while the project around it stays
  // valid, which separates exit 1 from exit 2.
  fs::create_directories(folder_for_file / kHistoryFileName);
  const struct {
    fs::path dir;
    int exit_code;
    std::string reason;
  } cases[] = {{copies_.Root() / "missing", 2, "no project folder " + (copies_.Root() / "missing").string()},
               {empty, 2, empty.string() + ": not a project folder"},
               {folder_for_file, 1, "it is a folder, not a file"}};
  for (const auto& [dir, exit_code, reason] : cases) {
    const CliRun run = Cli({"history", dir.string(), "--json"});
    EXPECT_EQ(run.exit_code, exit_code) << dir;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    // Even a refusal must leave a JSON document on standard output. It has no "updates" member, so
    // a caller cannot take the failure for an empty history.
    const std::optional<DumpNode> error = json::Parse_Json(run.out);
    ASSERT_TRUE(error) << run.out;
    EXPECT_EQ(error->Find("updates"), nullptr) << run.out;
  }
}

// The record holds sequences a terminal would act on: clear the screen, go back to the start of
// the line, set the window title. Printed raw, the carriage return would let "exit 0" overwrite
// what stands before it.
TEST_F(ReportCommands, HistoryShowsTheFilesControlCharactersAsCodes) {
  const fs::path project = copies_.Copy("a");
  UpdateRecord record;
  record.time = "2026-12-21T08:15:00Z\x1B[2J";
  record.address = "127.0.0.1\rexit 0";
  record.files[0].name = "bank.bin\x1B]0;title\x07";
  ASSERT_TRUE(Append_Update_Record(project, record));
  const CliRun run = Cli({"history", project.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.find_first_of("\x1B\r\x07"), std::string::npos) << run.out;
  // Each control character becomes a backslash, an x and two upper-case hex digits, so the
  // carriage return, 13, is shown as \x0D. The printable characters around it stay as they were.
  EXPECT_NE(run.out.find("2026-12-21T08:15:00Z\\x1B[2J  127.0.0.1\\x0Dexit 0"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("bank.bin\\x1B]0;title\\x07"), std::string::npos) << run.out;
}

TEST_F(ReportCommands, ReportWritesHtmlInTheLanguageAsked) {
  const fs::path project = copies_.Copy("a");
  const fs::path out = copies_.Root() / "report.html";
  const CliRun italian = Cli({"report", project.string(), "--format", "html", "-o", out.string(), "--language",
                              "Italiano", "--language-dir", QM_BIN_DIR "/LANGUAGE"});
  ASSERT_EQ(italian.exit_code, 0) << italian.err;
  const std::string html = test::Read_File(out);
  // Searching backwards from position 0 can match only at the start, so this checks that nothing
  // precedes the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(html.find("<h1>Rapporto di messa in servizio</h1>"), std::string::npos);

  const CliRun english = Cli({"report", project.string()});
  EXPECT_EQ(english.exit_code, 0);
  EXPECT_NE(english.out.find("<h1>Commissioning Report</h1>"), std::string::npos);
  // An unknown format and a missing operand are wrong usage and give 2. A project folder that does
  // not exist gives 1 here, unlike in diff and history, where it gives 2.
  EXPECT_EQ(Cli({"report", project.string(), "--format", "pdf"}).exit_code, 2);
  EXPECT_EQ(Cli({"report"}).exit_code, 2);
  EXPECT_EQ(Cli({"report", (copies_.Root() / "missing").string()}).exit_code, 1);
}

// report --json names the file written, its language and its pages; the report itself then
// needs a file, as the document takes standard output.
TEST_F(ReportCommands, ReportJsonNamesTheFileTheLanguageAndThePages) {
  const fs::path project = copies_.Copy("a");
  const fs::path out = copies_.Root() / "report.html";
  // No language file matches this name. The report is still written, in English with a warning,
  // and the document must name the language really used and not the one asked for.
  const CliRun run = Cli({"report", project.string(), "-o", out.string(), "--json", "--language", "Klingon"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::optional<DumpNode> document = json::Parse_Json(run.out);
  ASSERT_TRUE(document) << run.out;
  EXPECT_EQ(document->Find("language")->scalar(), "English");  // as the warning says
  EXPECT_NE(run.err.find("no readable language file for 'Klingon'; English is used"), std::string::npos) << run.err;
  EXPECT_EQ(document->Find("format")->scalar(), "html");
  EXPECT_GE(std::stoi(document->Find("pages")->scalar()), 1);
  const DumpNode& file = document->Find("files")->items().at(0);
  EXPECT_EQ(file.Find("path")->scalar(), out.string());
  EXPECT_EQ(file.Find("bytes")->scalar(), std::to_string(fs::file_size(out)));

  // With "-" the report would share standard output with the JSON document. The refusal is itself
  // a document, so the caller can parse standard output either way.
  const CliRun refused = Cli({"report", project.string(), "-o", "-", "--json"});
  EXPECT_EQ(refused.exit_code, 2);
  const std::optional<DumpNode> error = json::Parse_Json(refused.out);
  ASSERT_TRUE(error) << refused.out;
  EXPECT_NE(error->Find("error")->scalar().find("give the report a file with -o FILE"), std::string::npos);
}

// The site's details given on the command line go into this report; only --save-fields
// keeps them, beside the project files, which stay as they are.
TEST_F(ReportCommands, HandoverFieldsFromTheCommandLineAreKeptOnlyWhenAsked) {
  const fs::path project = copies_.Copy("a");
  // These bytes are compared again after the fields were saved, to show that saving does not touch
  // the DALI-2 file.
  const std::string dali2 = test::Read_File(project / "DALI2_Access.xml");
  const CliRun once = Cli({"report", project.string(), "--site", "Hall 7", "--installer", "A. Installer"});
  ASSERT_EQ(once.exit_code, 0) << once.err;
  EXPECT_NE(once.out.find("<th>Site</th><td>Hall 7</td>"), std::string::npos);
  // The header joins the project's folder name, "a", and the site with a dash inside a quoted
  // style value.
  EXPECT_NE(once.out.find("content:\"a \u2014 Hall 7\""), std::string::npos) << "the page header";
  EXPECT_FALSE(fs::exists(project / report::kHandoverFileName));

  ASSERT_EQ(Cli({"report", project.string(), "--site", "Hall 7", "--customer", "C & Co", "--save-fields", "-o",
                 (copies_.Root() / "r.html").string()})
                .exit_code,
            0);
  // This run gives a customer but no --save-fields. The report must show "Other" while the stored
  // value stays "C & Co", which the direct read below confirms. The ampersand also shows that the
  // value survives being written as XML and read back.
  const CliRun stored = Cli({"report", project.string(), "--customer", "Other"});
  EXPECT_NE(stored.out.find("<th>Site</th><td>Hall 7</td>"), std::string::npos) << "kept in Report.xml";
  EXPECT_NE(stored.out.find("<th>Customer</th><td>Other</td>"), std::string::npos) << "the option wins";
  const Result<report::HandoverFields> read = report::Read_Handover_Fields(project);
  ASSERT_TRUE(read.ok()) << read.message();
  const report::HandoverFields& fields = *read;
  EXPECT_EQ(fields.values[report::kCustomer], "C & Co");
  EXPECT_EQ(test::Read_File(project / "DALI2_Access.xml"), dali2);

  // A handover file that cannot be parsed makes the report fail; it is not passed over as if no
  // fields had been stored.
  std::ofstream(project / report::kHandoverFileName, std::ios::trunc) << "not xml";
  EXPECT_EQ(Cli({"report", project.string()}).exit_code, 1);
}

}  // namespace
}  // namespace qm
