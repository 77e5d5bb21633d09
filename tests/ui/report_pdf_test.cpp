/*
 * Reads a report's PDF back with poppler's command line tools and checks its text, word boxes,
 * page count and rendered pages. Two tests build a small report of their own; the fixture's tests
 * share one workspace, one report document and the PDF and HTML drawn from it before the first of
 * them runs. They leave those shared files as they are and write their own results beside them
 * under other names. A test whose tools are not installed is skipped rather than failed.
 */
#include "ui/report_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "core/base/build_identity.h"
#include "core/i18n/language_file.h"
#include "core/report/handover_fields.h"
#include "core/report/report_html.h"
#include "core/report/report_layout.h"
#include "core/update/update_history.h"
#include "support/file_bytes.h"
#include "support/full_project.h"
#include "support/temp_workspace.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

// Asks the shell, whose `command -v` exits with 0 only when it finds the name; the output is
// dropped so that the test log stays clean of it. The name goes into the command unquoted, so it
// must be one plain word.
bool Have_Program(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The words of each page of a PDF as pdftotext reads them, ligatures spelled out and list
// bullets left aside: the same words on the same pages whatever wraps them into lines.
std::vector<std::map<std::string, int>> Words_Per_Page(const fs::path& pdf) {
  const fs::path text_file = pdf.string() + ".txt";
  // A failed run gives no pages at all, which a caller sees as a page count of 0.
  if (std::system(("pdftotext '" + pdf.string() + "' '" + text_file.string() + "'").c_str()) != 0) return {};
  std::string text = test::Read_File(text_file);
  for (const auto& [ligature, letters] : std::initializer_list<std::pair<std::string, std::string>>{
           {"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"}}) {
    // The search goes on from the place just replaced; the letters put in hold no ligature, so the
    // loop ends.
    for (std::size_t at = text.find(ligature); at != std::string::npos; at = text.find(ligature, at)) {
      text.replace(at, ligature.size(), letters);
    }
  }
  // One page is there from the start, so that pages.back() is valid for the first word.
  std::vector<std::map<std::string, int>> pages(1);
  std::istringstream words(text);
  // pdftotext ends a page with a form feed, so one read up to '\f' is one page.
  for (std::string page_text; std::getline(words, page_text, '\f');) {
    std::istringstream page(page_text);
    for (std::string word; page >> word;) {
      // Counts how often a word occurs and drops its place, so two pages with the same words in
      // another order compare equal.
      if (word != "\u2022") ++pages.back()[word];
    }
    // Opens the next page even after the last one; the loop below takes that empty page off again.
    // Blank pages at the end go with it, while a blank page in the middle stays and keeps the
    // numbering.
    pages.emplace_back();
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The report of the full project at a site, as PDF and as HTML, made once.
class FullReportPdf : public ::testing::Test {
 protected:
  // Googletest calls this once before the fixture's first test. A failed ASSERT returns from here
  // at once, so the later steps do not run.
  static void SetUpTestSuite() {
    test::Test_Application();
    ws_ = new test::TempWorkspace();
    const fs::path project = ws_->Root() / "Full";
    ASSERT_TRUE(test::Write_Full_Project(project));
    report::HandoverFields fields;
    // The site must be written before the report is made from the project: the page header "Full —
    // Hall 7" is looked for later.
    fields.values[report::kSite] = "Hall 7";
    ASSERT_TRUE(report::Write_Handover_Fields(project, fields));
    Init_Lang_Table(strings_);
    // A fixed date keeps the report's text the same from day to day, which the comparison with the
    // kept file needs.
    Result<report::ReportDocument> document = report::Report_Of_Project(project, strings_, "2026-12-21");
    ASSERT_TRUE(document) << document.message();
    document_ = new report::ReportDocument(std::move(*document));
    ASSERT_TRUE(Write_Report_Pdf(*document_, Pdf()));
    // The unnamed stream is closed at the end of this statement, so the HTML is complete on disk
    // before a browser opens it.
    std::ofstream(Html()) << report::Render_Html(*document_);
  }
  // Both pointers are still null if the set-up stopped early, and deleting null does nothing.
  static void TearDownTestSuite() {
    delete document_;
    delete ws_;
  }
  static fs::path Project() { return ws_->Root() / "Full"; }
  static fs::path Pdf() { return ws_->Root() / "full.pdf"; }
  static fs::path Html() { return ws_->Root() / "full.html"; }

  // Static because googletest makes a new fixture object for each test; plain members would not
  // carry the report from one test to the next.
  static test::TempWorkspace* ws_;
  static UiStrings strings_;
  static report::ReportDocument* document_;
};
test::TempWorkspace* FullReportPdf::ws_ = nullptr;
UiStrings FullReportPdf::strings_;
report::ReportDocument* FullReportPdf::document_ = nullptr;

// A mnemonic holding an old file's "&#7;" and a U+FFFF shows U+FFFD in the PDF, as in the HTML.
TEST(ReportPdf, ACharacterXmlCannotHoldIsShownAsTheReplacementCharacter) {
  if (!Have_Program("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  test::Test_Application();
  test::TempWorkspace ws;
  const fs::path project = ws.Root() / "Odd";
  fs::create_directories(project / "bin");
  // Works on copies, so the edit below leaves the sample project in the test data untouched.
  for (const char* file : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"}) {
    fs::copy_file(fs::path(QM_TEST_DATA_DIR) / "image" / "sample_project" / file, project / file);
  }
  std::string dali2 = test::Read_File(project / "DALI2_Access.xml");
  // "Hall up" is 7 bytes long. The character reference takes the place of its space, and the three
  // bytes EF BF BF after it are U+FFFF in UTF-8. Should the sample no longer hold "Hall up", find
  // gives npos and replace throws std::out_of_range.
  dali2.replace(dali2.find("Hall up"), 7, "Hall&#7;up\xEF\xBF\xBF");
  std::ofstream(project / "DALI2_Access.xml", std::ios::binary) << dali2;
  UiStrings strings;
  Init_Lang_Table(strings);
  const Result<report::ReportDocument> document = report::Report_Of_Project(project, strings, "2026-12-21");
  ASSERT_TRUE(document) << document.message();
  const fs::path pdf = ws.Root() / "odd.pdf";
  ASSERT_TRUE(Write_Report_Pdf(*document, pdf));
  const fs::path text_file = ws.Root() / "odd.txt";
  ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text_file.string() + "'").c_str()), 0);
  const std::string text = test::Read_File(text_file);
  // Two replacement characters are expected, one for each odd character: between the words and at
  // the end.
  EXPECT_NE(text.find("Hall\uFFFDup\uFFFD"), std::string::npos) << text;
}

// A label of the picture is drawn whole where it fits its box and cut with an ellipsis
// where it does not, whatever the report reckoned beforehand.
TEST(ReportPdf, APictureLabelIsWholeWhereItFitsAndCutWhereItDoesNot) {
  if (!Have_Program("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  test::Test_Application();
  test::TempWorkspace ws;
  report::ReportGraph graph;
  graph.caption = "Part 1 of 1";
  graph.width = 500;
  graph.height = 80;
  graph.column_x = {0, 200, 400};
  // The short label goes with 120 and the long one with 60, so one picture covers both the whole
  // and the cut label.
  graph.nodes = {{report::ReportGraph::Column::Input, "R1 Hall", 0, 40, 120, 16},
                 {report::ReportGraph::Column::Function, "F1 Lights of the whole north wing", 200, 40, 60, 16}};
  graph.edges = {{0, 1, false}};
  report::ReportDocument document{"Report", "Site", "2026-12-21", "Site", "Page %d of %d", {}};
  document.sections.push_back({"Picture", {graph}, false});
  const fs::path pdf = ws.Root() / "labels.pdf";
  ASSERT_TRUE(Write_Report_Pdf(document, pdf));
  const fs::path text_file = ws.Root() / "labels.txt";
  ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text_file.string() + "'").c_str()), 0);
  const std::string text = test::Read_File(text_file);
  EXPECT_NE(text.find("R1 Hall"), std::string::npos) << text;
  // The three checks on the long label belong together: its beginning is kept, an ellipsis is
  // there, and its end is gone.
  EXPECT_NE(text.find("F1 "), std::string::npos) << text;
  EXPECT_NE(text.find("\u2026"), std::string::npos) << text;
  EXPECT_EQ(text.find("north wing"), std::string::npos) << text;
}

// pdftotext (poppler-utils) reads the PDF back as another program would.
TEST_F(FullReportPdf, ReadsBackWithEveryDeviceRuleChecksumAndPageNumber) {
  if (!Have_Program("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const fs::path text_file = ws_->Root() / "full.txt";
  ASSERT_EQ(std::system(("pdftotext -layout '" + Pdf().string() + "' '" + text_file.string() + "'").c_str()), 0);
  const std::string text = test::Read_File(text_file);
  for (int device = 0; device < 64; ++device) {
    EXPECT_NE(text.find("DALI ID Device " + std::to_string(device)), std::string::npos) << device;
  }
  for (int rule = 1; rule <= 256; ++rule) {
    EXPECT_NE(text.find("Input " + std::to_string(rule)), std::string::npos) << rule;
  }
  // The checksums are worked out from the same project files rather than written into the test, so
  // changed project data needs no change here.
  const Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(Project()));
  ASSERT_TRUE(compiled.ok()) << compiled.message();
  const image::BankImages& images = *compiled;
  for (const image::BankFileSummary& file : image::Summarise_Banks(images)) {
    EXPECT_NE(text.find(file.crc32), std::string::npos) << file.name;
  }
  EXPECT_NE(text.find("Full \u2014 Hall 7"), std::string::npos) << "the page header";
  EXPECT_NE(text.find("Page 1 of "), std::string::npos);
  const std::size_t last = text.rfind("Page ");
  ASSERT_NE(last, std::string::npos);
  // "Page n of n" on the last page.
  int page = 0, pages = 0;
  // Reads from the last "Page " on; "Page 12 of 12" gives 12 and 12. The result 2 means that both
  // numbers were found.
  ASSERT_EQ(std::sscanf(text.c_str() + last, "Page %d of %d", &page, &pages), 2);
  EXPECT_EQ(page, pages);
  EXPECT_GT(pages, 3);
}

// Every word is set at 8 pt or more (its box is the face's ascent and descent, 1.164
// times the size), and the PDF has exactly the pages the report decided: no block had to
// be moved on, so no box of the picture, no table row and no list item is cut.
TEST_F(FullReportPdf, EveryWordIsAtLeastEightPointAndThePagesAreTheDecidedOnes) {
  if (!Have_Program("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const fs::path boxes = ws_->Root() / "boxes.html";
  ASSERT_EQ(std::system(("pdftotext -bbox '" + Pdf().string() + "' '" + boxes.string() + "'").c_str()), 0);
  const std::string text = test::Read_File(boxes);
  // Group 1 is the top of the box, group 2 its bottom and group 3 the word. The raw string needs
  // its own delimiter because the pattern itself holds a bracket followed by a quote.
  const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  // 2384 / 2048 is 1.1640625, so a word set at 8 pt has a box 9.3125 pt high.
  constexpr double kAscentAndDescent = (1901.0 + 483.0) / 2048.0;  // DejaVu Sans
  std::size_t words = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it, ++words) {
    const double size = (std::stod((*it)[2]) - std::stod((*it)[1])) / kAscentAndDescent;
    // The 0.01 pt below 8 leaves room for the rounding of the printed coordinates.
    EXPECT_GE(size, 7.99) << (*it)[3];
  }
  // Without this a pattern that matched nothing would pass, as the loop would check no word.
  EXPECT_GT(words, 10000U);
  EXPECT_EQ(static_cast<int>(Words_Per_Page(Pdf()).size()), report::Decided_Pages(*document_));
}

std::uint64_t Hash_Of(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  // The cast keeps a byte above 127 from being sign-extended, which would flip the upper bits of
  // the hash too. The product wraps modulo 2^64, as unsigned arithmetic does.
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  return hash;
}

// What the PDF shows against tests/data/report/full-pdf.txt, which a faster drawing must
// not change: for each page its words, a hash of every word's box, and a hash of the page
// rendered small in grey (its lines, boxes and fills). QM_WRITE_GOLDEN=1 writes the file anew.
TEST_F(FullReportPdf, ShowsWhatItShowedBefore) {
  if (!Have_Program("pdftotext") || !Have_Program("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  // The program's version left out, so that a new version needs no new file.
  report::ReportDocument versionless = *document_;
  for (report::ReportSection& section : versionless.sections) {
    for (report::ReportBlock& block : section.blocks) {
      if (auto* table = std::get_if<report::ReportTable>(&block)) {
        // Only a cell that equals the version as a whole is replaced; a version inside a longer
        // text stays.
        for (auto& row : table->rows) std::replace(row.begin(), row.end(), std::string(kSoftwareVersion), std::string("0.000"));
      }
    }
  }
  const fs::path pdf = ws_->Root() / "golden.pdf";
  ASSERT_TRUE(Write_Report_Pdf(versionless, pdf));
  const fs::path boxes = ws_->Root() / "golden-boxes.html";
  ASSERT_EQ(std::system(("pdftotext -bbox '" + pdf.string() + "' '" + boxes.string() + "'").c_str()), 0);
  std::vector<std::string> words, places;
  std::istringstream lines(test::Read_File(boxes));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    // Words and places grow together, so the same index means the same page in both.
    if (line.compare(start, 5, "<page") == 0) {
      words.emplace_back();
      places.emplace_back();
    } else if (line.compare(start, 5, "<word") == 0 && !words.empty()) {
      // The first '>' ends the opening tag. What follows, up to the closing tag, is the word; the
      // tag itself, with its four coordinates, goes into places.
      const std::size_t text = line.find('>', start) + 1;
      words.back() += line.substr(text, line.rfind("</word>") - text) + " ";
      places.back() += line.substr(start, text - start);
    }
  }
  const fs::path pictures = ws_->Root() / "golden-pages";
  fs::create_directories(pictures);
  // At 36 dots per inch a pixel is 2 points wide, so an A4 page is about 298 by 421 pixels.
  ASSERT_EQ(std::system(("pdftoppm -r 36 -gray '" + pdf.string() + "' '" + (pictures / "page").string() + "'").c_str()), 0);
  std::vector<fs::path> rendered;
  for (const auto& entry : fs::directory_iterator(pictures)) rendered.push_back(entry.path());
  // A directory is listed in no set order. pdftoppm pads its page numbers with zeros to one width,
  // so the order of the names is the order of the pages.
  std::sort(rendered.begin(), rendered.end());
  // Must stop the test when it fails, since the loop below uses one index for both lists.
  ASSERT_EQ(rendered.size(), words.size());
  std::string shown;
  for (std::size_t page = 0; page < words.size(); ++page) {
    shown += "page " + std::to_string(page + 1) + " boxes " + std::to_string(Hash_Of(places[page])) + " pixels " +
             std::to_string(Hash_Of(test::Read_File(rendered[page]))) + "\n" + words[page] + "\n";
  }
  const fs::path golden = fs::path(QM_TEST_DATA_DIR) / "report" / "full-pdf.txt";
  // Whether the variable is set decides, not its value. The test then ends without comparing.
  if (std::getenv("QM_WRITE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << shown;
    return;
  }
  const auto lines_of = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  const std::vector<std::string> kept = lines_of(test::Read_File(golden)), now = lines_of(shown);
  // Stops at the first difference or at the end of the shorter list; hence both ends are checked
  // below, so that missing or added lines at the end count as well.
  const auto differ = std::mismatch(kept.begin(), kept.end(), now.begin(), now.end());
  if (differ.first != kept.end() || differ.second != now.end()) {
    ADD_FAILURE() << golden << " line " << (differ.first - kept.begin()) + 1 << "\nkept: "
                  << (differ.first != kept.end() ? *differ.first : "(end)")
                  << "\nnow:  " << (differ.second != now.end() ? *differ.second : "(end)");
  }
}

// The HTML printed by a browser to A4 has the PDF's pages, each with the same words.
TEST_F(FullReportPdf, HtmlPrintedByChromiumHasThePdfsPages) {
  if (!Have_Program("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  if (!Have_Program("chromium")) GTEST_SKIP() << "chromium is not installed";
  const fs::path printed = ws_->Root() / "printed.pdf";
  // Chromium refuses to run as root with its sandbox on, so the switch is added for user id 0
  // alone. A profile folder in the workspace keeps the run apart from the user's own browser.
  const std::string command = std::string("chromium --headless --disable-gpu --no-first-run --disable-background-networking"
                                          " --disable-component-update --disable-sync --no-pdf-header-footer") +
                              (::geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir='" +
                              (ws_->Root() / "browser").string() + "' --print-to-pdf='" + printed.string() +
                              "' 'file://" + Html().string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto pdf_pages = Words_Per_Page(Pdf());
  const auto printed_pages = Words_Per_Page(printed);
  // The page counts must agree before the pages are compared by index.
  ASSERT_EQ(printed_pages.size(), pdf_pages.size());
  for (std::size_t page = 0; page < pdf_pages.size(); ++page) EXPECT_EQ(printed_pages[page], pdf_pages[page]) << page + 1;
}

}  // namespace
}  // namespace qm::ui
