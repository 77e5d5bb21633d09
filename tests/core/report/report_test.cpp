/*
 * Tests the project report from the project's files to the finished HTML: its completeness, the
 * picture of the rules, escaping, the update history, local times and the handover details.
 * Report_Of_Project gathers a project folder into a ReportDocument and Render_Html turns that into
 * text, which the tests search directly or parse again as XML. The full project is built once and
 * shared by the tests of one fixture, which just read it. The other tests make their own project
 * copies, tables or documents and may change them freely.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "core/base/text.h"
#include "core/i18n/language_file.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "core/report/report_page.h"
#include "support/environment.h"
#include "support/full_project.h"
#include "support/project_copies.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

// The strings as Init_Lang_Table sets them, with no language file read, so the expected texts
// below are the built-in ones.
UiStrings English() {
  UiStrings strings;
  Init_Lang_Table(strings);
  return strings;
}

// Every text of the document, for a look through it that does not depend on the markup.
std::string All_Text(const pugi::xml_node& node) {
  std::string out;
  for (const pugi::xml_node& child : node.children()) {
    // A line end follows each piece of text, which lets a search mark where a text stops: "Input
    // 1\n" is not found in "Input 10\n".
    out += child.type() == pugi::node_pcdata ? std::string(child.value()) + "\n" : All_Text(child);
  }
  return out;
}

// Report_Of_Project and Render_Html run once for the whole suite, as 256 rules and 250 functions
// make a large report. The tests share the result through static pointers and must leave it
// unchanged.
class FullProjectReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempWorkspace();
    // A failed ASSERT returns from here and leaves the later pointers null, which the deletes in
    // the teardown accept.
    ASSERT_TRUE(test::Write_Full_Project(dir_->Root() / "Full"));
    Result<ReportDocument> document = Report_Of_Project(dir_->Root() / "Full", English(), "2026-12-21");
    ASSERT_TRUE(document) << document.message();
    document_ = new ReportDocument(std::move(*document));
    html_ = new std::string(Render_Html(*document_));
  }
  static void TearDownTestSuite() {
    delete html_;
    delete document_;
    delete dir_;
  }

  // Returns a reference into the shared document, valid until the suite is torn down. An unknown
  // heading throws, which the test framework reports as a failure of the calling test.
  static const ReportSection& Section(const std::string& heading) {
    for (const ReportSection& section : document_->sections) {
      if (section.heading == heading) return section;
    }
    throw std::runtime_error("no section " + heading);
  }

  static test::TempWorkspace* dir_;
  static ReportDocument* document_;
  static std::string* html_;
};
test::TempWorkspace* FullProjectReport::dir_ = nullptr;
ReportDocument* FullProjectReport::document_ = nullptr;
std::string* FullProjectReport::html_ = nullptr;

TEST_F(FullProjectReport, IsWellFormedAndHoldsEveryDeviceRuleAndChecksum) {
  pugi::xml_document doc;
  // The default options leave the document type out of the tree; with parse_doctype it is kept as
  // a node.
  const pugi::xml_parse_result parsed = doc.load_string(html_->c_str(), pugi::parse_default | pugi::parse_doctype);
  ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  const std::string text = All_Text(doc);
  for (int device = 0; device < 64; ++device) {
    EXPECT_NE(text.find("DALI ID Device " + std::to_string(device) + "\n"), std::string::npos) << device;
  }
  for (int rule = 1; rule <= 256; ++rule) EXPECT_NE(text.find("Input " + std::to_string(rule) + "\n"), std::string::npos);
  EXPECT_NE(text.find("Sensor, Push Button, channel 1, instance 1, Button Pressed \u2192 function 1: Multiplication, DALI Channel 1"),
            std::string::npos);
  // The last chain of five functions, 46 to 50, closes on its own start, and the report has to say
  // so instead of following it round without end.
  EXPECT_NE(text.find("46 \u2192 47 \u2192 48 \u2192 49 \u2192 50 \u2192 back to function 46"), std::string::npos);

  // The images are compiled again from the same files, so the checksums in the report are compared
  // with values obtained apart from it.
  const Result<image::BankImages> compiled =
      image::Compile_Configuration(image::Project_Files_In(dir_->Root() / "Full"));
  ASSERT_TRUE(compiled.ok()) << compiled.message();
  const image::BankImages& images = *compiled;
  for (const image::BankFileSummary& file : image::Summarise_Banks(images)) {
    EXPECT_NE(text.find(file.crc32 + "\n"), std::string::npos) << file.name;
    // Not every bank file needs to have a block checksum; where there is none, the CRC alone is
    // looked for.
    if (file.block_checksum) {
      EXPECT_NE(text.find(std::to_string(*file.block_checksum) + "\n"), std::string::npos) << file.name;
    }
  }
  // local-name() matches the element whatever namespace prefix it carries.
  EXPECT_EQ(doc.select_nodes("//*[local-name()='svg']").size(), 9U) << "the picture in pieces";
  EXPECT_EQ(doc.select_nodes("//*[local-name()='script']").size(), 0U);
  // None of these may occur anywhere in the HTML, so that the report is complete in itself and
  // loads nothing when opened.
  for (const char* fetch : {" src=", " href=", "url("}) EXPECT_EQ(html_->find(fetch), std::string::npos) << fetch;
}

// Every rule, function and device once in its table (continued tables included), and
// every one in the picture's pieces: the rule and the function by their boxes, the device
// as the target of its channel.
TEST_F(FullProjectReport, EveryRowIsOnceInItsTableAndInThePicture) {
  // Counts how often each first cell occurs, over all tables of a section. A long table may be
  // continued in further ReportTable blocks, so the counts are summed across them and other kinds
  // of block are passed over.
  const auto first_cells = [](const ReportSection& section) {
    std::map<std::string, int> count;
    for (const ReportBlock& block : section.blocks) {
      if (const auto* table = std::get_if<ReportTable>(&block)) {
        for (const auto& row : table->rows) ++count[row[0]];
      }
    }
    return count;
  };
  const std::map<std::string, int> rules = first_cells(Section("DALI-2 input rules")), functions = first_cells(Section("Function rules")),
                                   devices = first_cells(Section("DALI devices"));
  // The sizes show that no row is missing and the counts below that none is repeated; both are
  // needed, as a map alone hides duplicates.
  ASSERT_EQ(rules.size(), 256U);
  ASSERT_EQ(functions.size(), 250U);
  ASSERT_EQ(devices.size(), 64U);
  for (const auto& counts : {rules, functions, devices}) {
    for (const auto& [cell, count] : counts) EXPECT_EQ(count, 1) << cell;
  }
  std::set<std::string> boxes;
  std::size_t pieces = 0;
  for (const ReportBlock& block : Section("Picture of the rules").blocks) {
    const auto* piece = std::get_if<ReportGraph>(&block);
    if (piece == nullptr) continue;
    ++pieces;
    EXPECT_LE(piece->height, kBodyHeight) << piece->caption;
    // Pieces are counted from 1 in the order of their blocks, so the captions must run from "Part
    // 1 of 9" without a gap.
    EXPECT_EQ(piece->caption, "Part " + std::to_string(pieces) + " of 9");
    for (const ReportGraph::Node& node : piece->nodes) {
      // A rule or function box is known by the first word of its label, so "R1 Push Button ch 5"
      // counts as R1. A target has no such number and its whole label is kept.
      boxes.insert(node.column == ReportGraph::Column::Target ? node.label : node.label.substr(0, node.label.find(' ')));
      EXPECT_FALSE(node.repeated) << node.label << ": chains of five never share a function";
    }
  }
  for (int row = 1; row <= 256; ++row) EXPECT_TRUE(boxes.contains("R" + std::to_string(row))) << row;
  for (int row = 1; row <= 250; ++row) EXPECT_TRUE(boxes.contains("F" + std::to_string(row))) << row;
  for (int device = 0; device < 64; ++device) EXPECT_TRUE(boxes.contains("DALI Channel " + std::to_string(device))) << device;
}

// One function reached by more inputs than a piece holds is drawn in each piece, marked;
// a rule that is not enabled is drawn muted; an empty Channel drives DALI Channel 0.
TEST(ReportPicture, SharedFunctionsAreMarkedAndLabelsSayWhatTheRuleIs) {
  dali::DaliTables tables;
  tables.functions.Set_Text(1, dali::kFunFunction, "Toggle");
  tables.functions.Set_Text(1, dali::kFunMnemonic, "hall lamps");
  tables.functions.Set_Text(2, dali::kFunFunction, "Dim Up");
  tables.functions.Set_Text(2, dali::kFunChannel, "DALI Group 2");
  for (int row = 1; row <= 40; ++row) {
    // Rule 12 is the one rule left disabled, to be told from the other 39 in the checks below.
    tables.rules.At(row, dali::kRuleEnable).checked = row != 12;
    tables.rules.Set_Text(row, dali::kRuleDevSen, "Sensor");
    tables.rules.Set_Text(row, dali::kRuleType, "Push Button");
    tables.rules.Set_Text(row, dali::kRuleChNumber, "5");
    tables.rules.Set_Text(row, dali::kRuleInstance, "2");
    tables.rules.Set_Text(row, dali::kRuleFunction, "1 - hall lamps");
  }
  // The strings are the three column headings, the short words used in the labels, and the caption
  // pattern that takes the piece's number and the number of pieces.
  const std::vector<ReportGraph> pieces = Lay_Out_Graph(tables, {{"Inputs", "Functions", "Targets"}, "ch", "inst", "off", "Part %d of %d"});
  ASSERT_EQ(pieces.size(), 2U) << "40 inputs of one function in two pieces, the function no input reaches beside them";
  std::vector<std::string> labels;
  for (const ReportGraph& piece : pieces) {
    // The picture has three columns, so a piece may hold up to three times the rows of one column.
    EXPECT_LE(piece.nodes.size(), 3U * kGraphRowsPerPiece);
    for (const ReportGraph::Node& node : piece.nodes) {
      labels.push_back(node.label);
      // The blank after the number keeps longer numbers out: "F1 " would not match a label of
      // function 10.
      EXPECT_EQ(node.repeated, node.label.starts_with("F1 ")) << node.label;
      EXPECT_EQ(node.muted, node.label.starts_with("R12 ")) << node.label;
    }
  }
  const auto count = [&](const std::string& label) { return std::count(labels.begin(), labels.end(), label); };
  EXPECT_EQ(count("R1 Push Button ch 5 / inst 2"), 1);
  EXPECT_EQ(count("R12 Push Button ch 5 / inst 2 (off)"), 1);
  // The star marks the repeated function, and its count of 2 is one box in each piece.
  EXPECT_EQ(count("F1 Toggle \u2014 hall lamps *"), 2);
  EXPECT_EQ(count("DALI Channel 0"), 2) << "the empty Channel, in both pieces of function 1";
  EXPECT_EQ(count("F2 Dim Up"), 1);
  EXPECT_EQ(count("DALI Group 2"), 1);
}

// A mnemonic of megabytes (a damaged or hostile file) is cut to its box as a short one is,
// in one pass: cutting it a character at a time and measuring each time never ended.
TEST(ReportPicture, AHugeMnemonicIsCutAsAShortOneIs) {
  // Lays out a table with a single function and returns that function's label as drawn. Without
  // such a box it returns an empty string, which fails the check for the ellipsis below.
  const auto function_label = [](const std::string& mnemonic) {
    dali::DaliTables tables;
    tables.functions.Set_Text(1, dali::kFunFunction, "Toggle");
    tables.functions.Set_Text(1, dali::kFunMnemonic, mnemonic);
    const std::vector<ReportGraph> pieces = Lay_Out_Graph(tables, {{"Inputs", "Functions", "Targets"}, "ch", "inst", "off", "Part %d of %d"});
    for (const ReportGraph& piece : pieces) {
      for (const ReportGraph::Node& node : piece.nodes) {
        if (node.label.starts_with("F1 ")) return node.label;
      }
    }
    return std::string();
  };
  const std::string cut = function_label(std::string(200, 'W'));
  ASSERT_TRUE(cut.ends_with("\u2026")) << cut;
  // 4 << 20 is 4,194,304 characters. The label must equal the one cut from 200, so the length
  // beyond the box has no influence on the result.
  EXPECT_EQ(function_label(std::string(4 << 20, 'W')), cut);
}

TEST(ProjectReport, ProblemsAreSaidInWordsAndAnEmptyChannelNamesItsTarget) {
  test::ProjectCopies copies;
  // Three edits give three things to report: channel 64 is one above the highest allowed, an empty
  // Channel has to name the target it falls back to, and the x before the port makes it no number.
  const fs::path project = copies.Copy("words", {{"DALI2_Access.xml", "ChannelNumber=\"5\"", "ChannelNumber=\"64\""},
                                                 {"DALI2_Access.xml", "Channel=\"DALI Broadcast\"", "Channel=\"\""},
                                                 {"ParGen.xml", "<DALI_CONSOLE_PORT>", "<DALI_CONSOLE_PORT>x"}});
  const Result<ReportDocument> document = Report_Of_Project(project, English(), "2026-12-21");
  ASSERT_TRUE(document) << document.message();
  const std::string html = Render_Html(*document);
  EXPECT_NE(html.find("<li>Set Access, row 1, Ch. Number: Channel Number Must be Between 0 and 63 (error)</li>"),
            std::string::npos);
  EXPECT_NE(html.find("<li>Set Communication, DALI console port: "), std::string::npos);
  // A file name followed by a colon would mean that a problem was printed by its place in the
  // file, not by the window and field the user knows.
  EXPECT_EQ(html.find("DALI2_Access.xml:"), std::string::npos) << "no machine lines";
  EXPECT_NE(html.find("<td>\u2014 (drives DALI Channel 0)</td>"), std::string::npos);
  // The empty Channel is resolved in the rule's description too, not just in the function's own
  // table.
  EXPECT_NE(html.find("function 2: Set Out, DALI Channel 0"), std::string::npos);
}

// What an old file may hold that XML cannot (a control character, U+FFFE, a byte that is
// no UTF-8) is replaced by U+FFFD, where the reader sees that something stood.
TEST(ProjectReport, ProjectTextsAreEscapedAndAnEmptyProjectSaysSo) {
  test::ProjectCopies copies;
  const fs::path project =
      copies.Copy("odd", {{"DALI2_Access.xml", "Mnemonic=\"Lamp\"", "Mnemonic=\"&lt;b&gt; &amp; \x01\xFF\xEF\xBF\xBE\x7F\""}});
  const Result<ReportDocument> document = Report_Of_Project(project, English(), "2026-12-21");
  ASSERT_TRUE(document) << document.message();
  const std::string html = Render_Html(*document);
  // Checked on the finished HTML before it is parsed, since pugixml itself would accept some
  // characters that XML does not.
  EXPECT_FALSE(text::First_Unheld_Character(html));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype));
  EXPECT_NE(All_Text(doc).find("<b> & \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\x7F\n"), std::string::npos);

  const fs::path empty = copies.Root() / "empty";
  // An empty project is a folder that exists but holds none of the files; a folder that does not
  // exist is an error, as the last check shows.
  fs::create_directories(empty / "bin");
  const Result<ReportDocument> nothing = Report_Of_Project(empty, English(), "2026-12-21");
  ASSERT_TRUE(nothing);
  const std::string empty_html = Render_Html(*nothing);
  for (const char* said : {"No device is enabled", "The project has no enabled rules", "No update of this project"}) {
    EXPECT_NE(empty_html.find(said), std::string::npos) << said;
  }
  EXPECT_FALSE(Report_Of_Project(copies.Root() / "missing", English(), "2026-12-21"));
}

// Each byte or character the escaping looks at, in every place of a long run of plain
// text (the runs are passed over in blocks), is written as it is written alone.
TEST(ProjectReport, EveryCharacterIsEscapedWhereverItStandsInALongText) {
  // The html column is what the text must become: a carriage return vanishes, tab, line feed and
  // DEL stay, and what XML cannot hold turns into U+FFFD.
  const struct {
    const char* text;
    const char* html;
  } cases[] = {{"&", "&amp;"},  {"<", "&lt;"},         {">", "&gt;"},  {"\"", "&quot;"},       {"\r", ""},
               {"\t", "\t"},  {"\n", "\n"},          {"\x7F", "\x7F"}, {"\x01", "\uFFFD"},     {"\xFF", "\uFFFD"},
               {"\u2192", "\u2192"}, {"\xEF\xBF\xBE", "\uFFFD"}};
  // 42 characters with nothing to escape, so the tested one can stand at 43 places, from before
  // the first to after the last. That covers any alignment within a block of up to 42 characters.
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF";
  for (const auto& each : cases) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      ReportDocument document;
      document.sections.push_back({"s", {}});
      document.sections[0].blocks.emplace_back(ReportParagraph{plain.substr(0, at) + each.text + plain.substr(at)});
      // The surrounding text must be intact as well, which catches a block that is copied twice or
      // cut short next to the escaped character.
      const std::string expected = "<p>" + plain.substr(0, at) + each.html + plain.substr(at) + "</p>";
      EXPECT_NE(Render_Html(document).find(expected), std::string::npos) << "case " << each.html << " at " << at;
    }
  }
}

TEST(ProjectReport, LastUpdateSaysWhetherTheProjectChangedSince) {
  test::ProjectCopies copies;
  const fs::path project = copies.Copy("hall");
  const Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(project));
  ASSERT_TRUE(compiled.ok()) << compiled.message();
  const image::BankImages& images = *compiled;
  UpdateRecord sent;
  sent.time = "2026-12-21T08:15:00Z";
  sent.address = "127.0.0.1";
  // The record holds the summary of the images as they are now; the report can compare it with
  // what the project compiles to later.
  sent.files = image::Summarise_Banks(images);
  ASSERT_TRUE(Append_Update_Record(project, sent));
  // Builds the report anew on each call, so that it sees the project's files as they are at that
  // moment.
  const auto changed_line = [&] {
    const Result<ReportDocument> document = Report_Of_Project(project, English(), "2026-12-21");
    EXPECT_TRUE(document);
    const std::string html = Render_Html(*document);
    const std::size_t at = html.find("<th>Changed since the last update</th><td>");
    // The searched text is 42 characters long, so this takes the first three of the cell: "yes",
    // or "no<" with the start of the closing tag.
    return at == std::string::npos ? std::string("missing") : html.substr(at + 42, 3);
  };
  EXPECT_EQ(changed_line(), "no<");
  // Replaces the whole file with one that holds another port, which changes the compiled images
  // but not the recorded update.
  std::ofstream(project / "ParGen.xml") << "<Par_Gen><DALI_CONSOLE_PORT>10009</DALI_CONSOLE_PORT></Par_Gen>";
  EXPECT_EQ(changed_line(), "yes");
}

// The update's time in the machine's local time with its zone and offset.
TEST(ProjectReport, TimesAreLocalWithTheirZone) {
  const char* old = std::getenv("TZ");
  // Copied before the zone is changed, because the pointer from getenv may not outlive a change of
  // the environment.
  const std::string saved = old ? old : "";
  // Windows' C library shortens the zone's name; the time and the offset are the same.
#ifdef _WIN32
  const std::string zone = "QM";
#else
  const std::string zone = "QMT";
#endif
  // In TZ the sign is the reverse of the usual one: QMT-1:30 lies ahead of UTC, so 08:15 becomes
  // 09:45.
  test::Set_Time_Zone("QMT-1:30");
  EXPECT_EQ(Local_Time_Of_Utc_Text("2026-12-21T08:15:00Z"), "2026-12-21 09:45:00 " + zone + " (UTC+01:30)");
  test::Set_Time_Zone("QMT+5");
  // Five hours behind UTC, 03:15 falls on the evening before, so the date has to change with the
  // time.
  EXPECT_EQ(Local_Time_Of_Utc_Text("2026-12-21T03:15:00Z"), "2026-12-20 22:15:00 " + zone + " (UTC-05:00)");
  // A text that is not a time is passed through as it stands, so an odd history entry is still
  // shown.
  EXPECT_EQ(Local_Time_Of_Utc_Text("yesterday"), "yesterday");
  test::Set_Time_Zone(old ? saved.c_str() : nullptr);
}

TEST(HandoverFields, KeptInTheirOwnFileWithWhatElseItHolds) {
  test::ProjectCopies copies;
  const fs::path project = copies.Copy("handover");
  // Kept for the comparison after writing: the handover details must not touch the project's own
  // files.
  const std::string before = test::Read_File(project / "DALI2_Access.xml");
  const Result<HandoverFields> none = Read_Handover_Fields(project);
  ASSERT_TRUE(none.ok()) << none.message();
  // A project without handover details yet reads as empty fields, not as an error.
  EXPECT_EQ(*none, HandoverFields{});
  HandoverFields fields;
  // Seal is an element the fields do not know; writing has to replace Site and leave Seal in
  // place.
  std::ofstream(project / kHandoverFileName) << "<Report><Site>Old</Site><Seal>kept</Seal></Report>";
  fields.values[kSite] = "Hall 7 \x01& <east\xEF\xBF\xBF>\nwing";
  fields.values[kNotes] = "line one\nline two";
  fields.values[kInstaller] = "A. Installer";
  ASSERT_TRUE(Write_Handover_Fields(project, fields));
  const Result<HandoverFields> read = Read_Handover_Fields(project);
  ASSERT_TRUE(read.ok()) << read.message();
  // The two characters XML cannot hold are dropped and the line end becomes a blank, because the
  // site is a single line. The notes below keep their line end.
  EXPECT_EQ(read->values[kSite], "Hall 7 & <east> wing");
  EXPECT_EQ(read->values[kNotes], "line one\nline two");
  EXPECT_NE(test::Read_File(project / kHandoverFileName).find("<Seal>kept</Seal>"), std::string::npos);
  EXPECT_EQ(test::Read_File(project / "DALI2_Access.xml"), before);

  const Result<ReportDocument> document = Report_Of_Project(project, English(), "2026-12-21");
  ASSERT_TRUE(document);
  // The page header joins the project folder's name and the site, still unescaped in the document;
  // escaping is left to Render_Html.
  EXPECT_EQ(document->page_header, "handover \u2014 Hall 7 & <east> wing");
  const std::string html = Render_Html(*document);
  EXPECT_NE(html.find("<th>Installer</th><td>A. Installer</td>"), std::string::npos);
  EXPECT_NE(html.find("<th>Customer</th><td>\u2014</td>"), std::string::npos) << "an empty field shows the mark";
  EXPECT_NE(html.find("<td>Installer</td><td>A. Installer</td><td></td><td></td>"), std::string::npos) << "signatures";

  // A file that is there but broken is an error for the fields and for the report, so damaged
  // details do not pass as empty ones.
  std::ofstream(project / kHandoverFileName, std::ios::trunc) << "<Report><Site>";
  EXPECT_FALSE(Read_Handover_Fields(project));
  EXPECT_FALSE(Report_Of_Project(project, English(), "2026-12-21"));
}

}  // namespace
}  // namespace qm::report
