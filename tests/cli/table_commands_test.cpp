/*
 * Runs the export and import commands as a user would and judges them by exit code, output and the
 * bytes of the project files. The fixture builds a project in a temporary folder; a table goes out
 * as CSV text, is put in a file, is imported, and a second export or a compile shows whether
 * anything was lost. Refused imports are checked the other way round: the DALI files are read
 * before and after and must be equal. Tests that delete the DALI files must take their exports
 * first, as the files are the only source of the tables.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/delimited_text.h"
#include "core/dali/dali_files.h"
#include "core/dali/table_csv.h"
#include "core/dali/dali_test_support.h"
#include "core/json/json_reader.h"
#include "core/platform/atomic_file.h"
#include "support/cli_run.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kSampleProject = fs::path(QM_TEST_DATA_DIR) / "image" / "sample_project";
// The devices are stored in DALI_Access.xml, the rules and functions together in DALI2_Access.xml.
// ImportKeepsWhatTheTableDoesNotShow pairs its changes with this list by index, so both must keep
// the same order.
const char* const kTables[] = {"devices", "rules", "functions"};

// The --json document a run wrote on stdout; a run whose stdout is no document fails the test.
json::DumpNode Document(const test::CliRun& run) {
  const std::optional<json::DumpNode> document = json::Parse_Json(run.out);
  EXPECT_TRUE(document) << run.out << run.err;
  return document ? *document : json::DumpNode::Object();
}

// A missing member gives a text that no real value is expected to equal, such as "(no rows)" for
// the key "rows", so the failed comparison names the key instead of dereferencing null.
std::string Member(const json::DumpNode& document, std::string_view key) {
  const json::DumpNode* member = document.Find(key);
  return member ? member->scalar() : "(no " + std::string(key) + ")";
}

// A project whose three tables are full, with the sample's communication parameters.
class TableCommands : public ::testing::Test {
 protected:
  // A constructor cannot use the fatal assertions either, so a failed write is recorded and the
  // test still runs.
  TableCommands() : project_(ws_.Root() / "project") {
    fs::create_directories(project_ / "bin");
    fs::copy_file(kSampleProject / "ParGen.xml", project_ / "ParGen.xml");
    const dali::DaliTables tables = dali::test::Full_Tables(dali::test::Dali_Strings());
    EXPECT_TRUE(dali::Write_Device_File(tables.devices, project_ / "DALI_Access.xml"));
    EXPECT_TRUE(dali::Write_Dali2_File(tables.functions, tables.rules, project_ / "DALI2_Access.xml"));
  }

  test::CliRun Cli(const std::vector<std::string>& args) { return test::Run_Cli(args, ws_.Root()); }

  // The language is fixed to English so that two exports of the same table can be compared byte
  // for byte, headers included.
  std::string Export(const char* table) {
    const test::CliRun run = Cli({"export", project_.string(), "--table", table, "--language", "English"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  }

  // A name used again replaces the earlier file, which the loops below rely on when they write
  // table.csv several times.
  fs::path Csv_File(const std::string& name, const std::string& bytes) {
    const fs::path path = ws_.Root() / name;
    EXPECT_TRUE(Write_File_Atomically(path, bytes));
    return path;
  }

  // The contents of both DALI files in one string, so one comparison before and after a command
  // covers all three tables. ParGen.xml is not part of it.
  std::string Project_Files() {
    return test::Read_File(project_ / "DALI_Access.xml") + test::Read_File(project_ / "DALI2_Access.xml");
  }

  // Must stay declared before project_: members are initialised in the order of declaration, and
  // project_ is built from the root of this workspace.
  test::TempWorkspace ws_;
  fs::path project_;
};

// The bank files of a project compiled from tables imported from its own exports
// are the original's, and so is every export.
TEST_F(TableCommands, OwnExportsImportWithoutLoss) {
  ASSERT_EQ(Cli({"compile", project_.string(), "--no-check"}).exit_code, 0);
  const std::string banks = test::Read_File(project_ / "bin" / "bank.bin") +
                            test::Read_File(project_ / "bin" / "bank_ESP32_2.bin");
  std::vector<fs::path> exports;
  // All three exports are taken before the first deletion, since afterwards there is no table left
  // to export.
  for (const char* table : kTables) exports.push_back(Csv_File(std::string(table) + ".csv", Export(table)));

  // Without the old files nothing can fill a gap in the CSV: whatever the new bank files hold must
  // have come through the exports.
  fs::remove(project_ / "DALI_Access.xml");
  fs::remove(project_ / "DALI2_Access.xml");
  // The rules create the DALI-2 file anew and the functions are then added to it, so the third
  // import must also keep the rules written by the second. Exit codes other than 1 and 2 are
  // accepted.
  for (size_t i = 0; i < exports.size(); ++i) {
    const test::CliRun run = Cli({"import", project_.string(), "--table", kTables[i], exports[i].string()});
    EXPECT_NE(run.exit_code, 1) << run.err;
    EXPECT_NE(run.exit_code, 2) << run.err;
  }
  // The tables are compared only after the last import, which also shows that no import disturbed
  // a table brought in before it.
  for (size_t i = 0; i < exports.size(); ++i) EXPECT_EQ(Export(kTables[i]), test::Read_File(exports[i])) << kTables[i];
  ASSERT_EQ(Cli({"compile", project_.string(), "--no-check"}).exit_code, 0);
  EXPECT_EQ(test::Read_File(project_ / "bin" / "bank.bin") + test::Read_File(project_ / "bin" / "bank_ESP32_2.bin"),
            banks);
}

// Every separator export offers is one import reads: each table exported with it and
// imported into a project without DALI files comes back whole.
TEST_F(TableCommands, EveryDelimiterOfExportImportsBack) {
  for (const char* table : kTables) {
    const std::string comma = Export(table);
    for (const char* delimiter : {",", ";", "|"}) {
      const test::CliRun exported =
          Cli({"export", project_.string(), "--table", table, "--language", "English", "--delimiter", delimiter});
      ASSERT_EQ(exported.exit_code, 0) << exported.err;
      // The import below is given no --delimiter, so it has to work out the separator from the
      // file itself.
      const fs::path file = Csv_File("table.csv", exported.out);
      fs::remove(project_ / "DALI_Access.xml");
      fs::remove(project_ / "DALI2_Access.xml");
      const test::CliRun imported = Cli({"import", project_.string(), "--table", table, file.string()});
      EXPECT_NE(imported.exit_code, 1) << table << " " << delimiter << ": " << imported.err;
      EXPECT_EQ(Export(table), comma) << table << " " << delimiter;
      // The import brought back a single table, and the other DALI file may be gone altogether.
      // Both files are written in full again so that the next round, or the next table's reference
      // export, starts from a complete project.
      const dali::DaliTables tables = dali::test::Full_Tables(dali::test::Dali_Strings());
      ASSERT_TRUE(dali::Write_Device_File(tables.devices, project_ / "DALI_Access.xml"));
      ASSERT_TRUE(dali::Write_Dali2_File(tables.functions, tables.rules, project_ / "DALI2_Access.xml"));
    }
  }
}

// Export for a spreadsheet that splits on ";", and the same file imported from standard
// input: the table comes back whole; standard input is held to the size bound of a file.
TEST_F(TableCommands, SemicolonExportImportedFromStandardInput) {
  const std::string comma = Export("rules");
  const test::CliRun semicolon =
      Cli({"export", project_.string(), "--table", "rules", "--language", "English", "--delimiter", ";"});
  ASSERT_EQ(semicolon.exit_code, 0) << semicolon.err;
  // Rows end in a carriage return and a line feed, so the text before the first carriage return is
  // the header line. Checking it for both characters shows that the separator was replaced and not
  // merely added.
  const std::string first_line = semicolon.out.substr(0, semicolon.out.find('\r'));
  EXPECT_EQ(first_line.find(','), std::string::npos) << first_line;
  EXPECT_NE(first_line.find(';'), std::string::npos) << first_line;

  fs::remove(project_ / "DALI2_Access.xml");
  const fs::path file = Csv_File("rules.csv", semicolon.out);
  // Started through Run_Program because the last argument supplies a file as standard input, which
  // the Cli helper does not offer. The "-" operand tells import to read from there.
  const test::CliRun imported = test::Run_Program(
      {QM_BIN_DIR "/quillmere-cli", "import", project_.string(), "--table", "rules", "-"}, ws_.Root(), {}, file);
  EXPECT_NE(imported.exit_code, 1) << imported.err;
  EXPECT_NE(imported.exit_code, 2) << imported.err;
  EXPECT_EQ(Export("rules"), comma);

  // One byte more than the bound is the smallest input that must be refused.
  const fs::path large = Csv_File("large.csv", std::string(dali::kMaxCsvBytes + 1, 'x'));
  const std::string before = Project_Files();
  const test::CliRun refused = test::Run_Program(
      {QM_BIN_DIR "/quillmere-cli", "import", project_.string(), "--table", "rules", "-"}, ws_.Root(), {}, large);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_THAT(refused.err, testing::HasSubstr("standard input holds more than"));
  EXPECT_EQ(Project_Files(), before);
}

// An import rewrites the file keeping what the table does not show: the rules' Event
// and other tools' attributes and elements stay, so the bank files do not change.
// The headers are in the language named, spelt as the languages folder spells it; any
// other name is refused with the languages there are, before anything is written.
TEST_F(TableCommands, ExportLanguageIsOneTheLanguagesFolderLists) {
  const std::string german = Cli({"export", project_.string(), "--table", "rules", "--language", "Deutsch"}).out;
  // Cuts a CSV down to its header line, the part that depends on the language.
  const auto headers = [](const std::string& csv) { return csv.substr(0, csv.find('\r')); };
  // If German and English headers were equal, the comparison at the end of the test would pass
  // whatever language was chosen.
  ASSERT_NE(headers(german), headers(Export("rules")));
  // Only the case of the letters may differ from the folder's spelling. A path that leads to an
  // existing language is refused just like an unknown or an empty name.
  const struct {
    const char* language;
    int exit_code;
  } cases[] = {{"deutsch", 0}, {"ENGLISH", 0}, {"Klingon", 2}, {"../LANGUAGE/Deutsch", 2}, {"", 2}};
  for (const auto& [language, exit_code] : cases) {
    const fs::path file = ws_.Root() / "rules.csv";
    // The accepted languages leave this file behind. It is removed in each round so that its
    // absence after a refusal means the refused run wrote nothing.
    fs::remove(file);
    const test::CliRun run =
        Cli({"export", project_.string(), "--table", "rules", "--language", language, "-o", file.string()});
    EXPECT_EQ(run.exit_code, exit_code) << language << ": " << run.err;
    if (exit_code == 0) continue;
    EXPECT_THAT(run.err, testing::HasSubstr("'; the languages are Deutsch, English, Italiano")) << language;
    EXPECT_FALSE(fs::exists(file)) << language;
  }
  // The lower-case spelling must select the same language and not merely be accepted, so the whole
  // output is compared.
  EXPECT_EQ(Cli({"export", project_.string(), "--table", "rules", "--language", "deutsch"}).out, german);
}

// export --json names what it wrote; the table itself then needs a file, as the document
// takes standard output.
TEST_F(TableCommands, ExportJsonNamesTheFileTheRowsTheLanguageAndTheDelimiter) {
  // The language is given in lower case, and the document must answer with the folder's spelling,
  // "Italiano".
  const fs::path file = ws_.Root() / "rules.csv";
  const test::CliRun run = Cli({"export", project_.string(), "--table", "rules", "--json", "-o", file.string(),
                                "--language", "italiano", "--delimiter", ";"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json::DumpNode document = Document(run);
  EXPECT_EQ(Member(document, "table"), "rules");
  EXPECT_EQ(Member(document, "language"), "Italiano");
  EXPECT_EQ(Member(document, "delimiter"), ";");
  const std::string csv = test::Read_File(file);
  // The byte order mark takes three bytes in UTF-8. Left in place, it would become part of the
  // first header field.
  const text::DelimitedRead read = text::Read_Delimited(std::string_view(csv).substr(3), ';');  // after the mark
  ASSERT_FALSE(read.problem);
  // The header is no table row, so a file read as 11 rows must be reported as 10.
  EXPECT_EQ(Member(document, "rows"), std::to_string(read.rows.size() - 1));
  const json::DumpNode& written = document.Find("files")->items().at(0);
  EXPECT_EQ(Member(written, "path"), file.string());
  EXPECT_EQ(Member(written, "bytes"), std::to_string(csv.size()));

  // The empty string stands for leaving -o out. Both ways send the table to standard output, where
  // it would mix with the document.
  for (const char* output : {"-", ""}) {
    std::vector<std::string> args{"export", project_.string(), "--table", "rules", "--json"};
    if (*output != '\0') args.insert(args.end(), {"-o", output});
    const test::CliRun refused = Cli(args);
    EXPECT_EQ(refused.exit_code, 2) << output;
    EXPECT_THAT(Member(Document(refused), "error"), testing::HasSubstr("give the table a file with -o FILE"));
  }
}

TEST_F(TableCommands, ImportKeepsWhatTheTableDoesNotShow) {
  const fs::path fixture = fs::path(QM_TEST_DATA_DIR) / "dali" / "kept_project";
  // The fixture's files replace those the constructor wrote, because the full tables made there
  // are not what this test is about.
  for (const char* file : {"DALI_Access.xml", "DALI2_Access.xml", "ParGen.xml"}) {
    fs::copy_file(fixture / file, project_ / file, fs::copy_options::overwrite_existing);
  }
  // The three bank files: the dimming mode and the events reach bank.bin and bank_ESP32_2.bin.
  const auto bank_files = [&] {
    std::string bytes;
    for (const char* file : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
      bytes += test::Read_File(project_ / "bin" / file);
    }
    return bytes;
  };
  ASSERT_EQ(Cli({"compile", project_.string(), "--no-check"}).exit_code, 0);
  const std::string banks = bank_files();
  // Each table imported with one cell changed, then as exported: two writes of each file.
  const std::pair<std::string, std::string> changes[] = {
      {"DALI ID Device 63,N", "DALI ID Device 63,Y"}, {"Hall button", "Hall button 2"}, {"Hall up", "Hall up 2"}};
  // In the first round "DALI ID Device 63,N" becomes "DALI ID Device 63,Y" and then goes back.
  // Each of the two imports must report exactly one changed cell: more would mean that the round
  // trip altered a cell nobody touched.
  for (size_t i = 0; i < std::size(kTables); ++i) {
    const std::string exported = Export(kTables[i]);
    std::string changed = exported;
    const size_t at = changed.find(changes[i].first);
    // A text that is not found would make the replace below throw, so the test stops here and
    // shows the export instead.
    ASSERT_NE(at, std::string::npos) << exported;
    changed.replace(at, changes[i].first.size(), changes[i].second);
    for (const std::string& bytes : {changed, exported}) {
      const test::CliRun run =
          Cli({"import", project_.string(), "--table", kTables[i], Csv_File("table.csv", bytes).string()});
      EXPECT_NE(run.exit_code, 1) << run.err;
      EXPECT_NE(run.out.find("1 cells changed"), std::string::npos) << run.out;
    }
  }
  // The event and the foreign element are in no CSV, so they can still be here only if the import
  // carried them over from the file it rewrote.
  const std::string written = test::Read_File(project_ / "DALI2_Access.xml");
  EXPECT_NE(written.find("Event=\"Short Press\""), std::string::npos) << written;
  EXPECT_NE(written.find("<Maker_Notes>"), std::string::npos) << written;
  ASSERT_EQ(Cli({"compile", project_.string(), "--no-check"}).exit_code, 0);
  // The last import of each table restored its original cells, so any difference in the banks
  // would come from something the imports dropped.
  EXPECT_EQ(bank_files(), banks);
}

// The DALI-2 file is written whole, so an import into a file holding rows past the
// tables is refused, naming the first row that would be lost.
TEST_F(TableCommands, ImportIntoAFileWithRowsPastTheTablesIsRefused) {
  fs::copy_file(fs::path(QM_TEST_DATA_DIR) / "check" / "capacity" / "DALI2_Access.xml", project_ / "DALI2_Access.xml",
                fs::copy_options::overwrite_existing);
  const std::string before = Project_Files();
  // The CSV holds the very rules the project has, so the refusal cannot come from the imported
  // rows. The row named belongs to the functions, which are written along with the rules because
  // they share the file.
  const fs::path csv = Csv_File("rules.csv", Export("rules"));
  const test::CliRun run = Cli({"import", project_.string(), "--table", "rules", csv.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Functions - Error Row 251!!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
  EXPECT_EQ(Project_Files(), before);
}

TEST_F(TableCommands, MalformedFileIsRefusedWithLineAndColumnAndNothingChanges) {
  const std::string before = Project_Files();
  const fs::path csv = Csv_File("bad.csv", "Function,Condition\nDim Up,\"open\n");
  // A dry run finds the same problem and gives the same exit code, so it can be used to test a
  // file before the real import.
  for (const bool dry_run : {false, true}) {
    std::vector<std::string> args{"import", project_.string(), "--table", "functions", csv.string()};
    if (dry_run) args.push_back("--dry-run");
    const test::CliRun run = Cli(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Line 2, column 2: a quoted field is not closed"), std::string::npos) << run.err;
  }
  const test::CliRun run = Cli({"import", project_.string(), "--table", "functions", csv.string(), "--json"});
  EXPECT_EQ(run.exit_code, 1);
  const json::DumpNode document = Document(run);
  EXPECT_EQ(Member(document, "error"), "nothing written");
  // The JSON form gives line and field as members of their own beside the full message, so a
  // caller need not take the text apart.
  const json::DumpNode& problem = document.Find("csv_problems")->items().at(0);
  EXPECT_EQ(Member(problem, "line"), "2");
  EXPECT_EQ(Member(problem, "field"), "2");
  EXPECT_EQ(Member(problem, "text"), "Line 2, column 2: a quoted field is not closed");
  EXPECT_EQ(Project_Files(), before);
}

// A control character would make the DALI-2 file one that strict XML readers refuse.
TEST_F(TableCommands, ACharacterTheFilesCannotHoldIsRefusedWithRowAndColumnAndNothingIsWritten) {
  const std::string before = Project_Files();
  const fs::path csv = Csv_File("bell.csv", "Dim Up,No Condition,,,,,\"two\nlines\"\nToggle,No Condition,,,,,Hall\x07\n");
  const test::CliRun run = Cli({"import", project_.string(), "--table", "functions", csv.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Line 3, column 7 (table row 2, Mnemonic): the text holds U+0007"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
  EXPECT_EQ(Project_Files(), before);
}

TEST_F(TableCommands, DryRunListsTheChangesAndWritesNothing) {
  const std::string before = Project_Files();
  // The file has no header and uses semicolons, and its single line is still taken as table row 1.
  const fs::path csv = Csv_File("devices.csv", "x;1;0;None\r\n");
  const test::CliRun run = Cli({"import", project_.string(), "--table", "devices", csv.string(), "--dry-run"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("row 1, Recall Level: \"Recall Min-Max Level for Switch\" -> \"None\""), std::string::npos)
      << run.out;
  EXPECT_EQ(Project_Files(), before);
}

// import --json: the cells that change (would change, with --dry-run) and, after a write,
// the project check's members; stdout holds the document alone.
TEST_F(TableCommands, ImportJsonListsTheChangesAndTheCheck) {
  const fs::path csv = Csv_File("devices.csv", "x;1;0;None\r\n");
  // The dry run must come first. After the real import the cells already hold the new values, and
  // a dry run would find nothing to change.
  for (const bool dry_run : {true, false}) {
    std::vector<std::string> args{"import", project_.string(), "--table", "devices", csv.string(), "--json"};
    if (dry_run) args.push_back("--dry-run");
    const test::CliRun run = Cli(args);
    ASSERT_NE(run.exit_code, 1) << run.err;
    const json::DumpNode document = Document(run);
    EXPECT_EQ(Member(document, "dry_run"), dry_run ? "true" : "false");
    EXPECT_EQ(Member(document, "rows"), "1");
    EXPECT_EQ(Member(document, "file"), csv.string());
    const std::vector<json::DumpNode>& changes = document.Find("changes")->items();
    EXPECT_EQ(Member(document, "cells_changed"), std::to_string(changes.size()));
    // The change is looked up by row and column, so the test does not depend on the order of the
    // list or on the other cells that change with it.
    const auto recall = std::find_if(changes.begin(), changes.end(), [](const json::DumpNode& change) {
      return Member(change, "row") == "1" && Member(change, "column") == "Recall Level";
    });
    ASSERT_NE(recall, changes.end()) << run.out;
    EXPECT_EQ(Member(*recall, "before"), "Recall Min-Max Level for Switch");
    EXPECT_EQ(Member(*recall, "after"), "None");
    // The check's problems belong to a project that was written, so a dry run must leave the
    // member out altogether.
    EXPECT_EQ(document.Find("problems") != nullptr, !dry_run) << run.out;
  }
}

TEST_F(TableCommands, RowsThatWouldNotBeSavedAreRefused) {
  const std::string before = Project_Files();
  // Neither file has a header, so lines and table rows agree. In the first, the blank line counts
  // as row 2 and "Toggle" stands after it in row 3; in the second, row 2 has a condition but no
  // function.
  const std::pair<const char*, const char*> cases[] = {
      {"Dim Up\n\nToggle\n", "Functions - Error Row 2!! Function is empty but rows after it are filled"},
      {"Dim Up\n,No Condition\n", "Functions - Error Row 2!! Function is empty but the row holds other cells"},
  };
  for (const auto& [bytes, message] : cases) {
    const test::CliRun run =
        Cli({"import", project_.string(), "--table", "functions", Csv_File("gap.csv", bytes).string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Project_Files(), before);
}

// An empty file could be read as a table without rows, which would clear all the rules. It must be
// refused instead.
TEST_F(TableCommands, AnEmptyFileIsRefusedAndTheTableStays) {
  const std::string before = Project_Files();
  const test::CliRun run = Cli({"import", project_.string(), "--table", "rules", Csv_File("empty.csv", "").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("The file is empty"), std::string::npos) << run.err;
  EXPECT_EQ(Project_Files(), before);
}

TEST_F(TableCommands, WrongArgumentsAreRefused) {
  // The four calls lack the table, name a table that does not exist, lack the CSV file, and give
  // import an -o option. The file a.csv is never created: the arguments alone must lead to exit 2,
  // where a failed import gives 1.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"export", project_.string()},
           {"export", project_.string(), "--table", "groups"},
           {"import", project_.string(), "--table", "rules"},
           {"import", project_.string(), "--table", "rules", "a.csv", "-o", "x"}}) {
    EXPECT_EQ(Cli(args).exit_code, 2) << args.size();
  }
}

}  // namespace
}  // namespace qm
