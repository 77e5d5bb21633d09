#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>

#include "core/i18n/language_file.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "support/full_project.h"
#include "support/project_copies.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

UiStrings English() {
  UiStrings strings;
  Init_Lang_Table(strings);
  return strings;
}

// Every text of the document, for a look through it that does not depend on the markup.
std::string All_Text(const pugi::xml_node& node) {
  std::string out;
  for (const pugi::xml_node& child : node.children()) {
    out += child.type() == pugi::node_pcdata ? std::string(child.value()) + "\n" : All_Text(child);
  }
  return out;
}

class FullProjectReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempWorkspace();
    ASSERT_TRUE(test::Write_Full_Project(dir_->Root() / "Full"));
    Result<ReportDocument> document = Report_Of_Project(dir_->Root() / "Full", English(), "2026-12-21");
    ASSERT_TRUE(document) << document.message();
    html_ = new std::string(Render_Html(*document));
  }
  static void TearDownTestSuite() {
    delete html_;
    delete dir_;
  }

  static test::TempWorkspace* dir_;
  static std::string* html_;
};
test::TempWorkspace* FullProjectReport::dir_ = nullptr;
std::string* FullProjectReport::html_ = nullptr;

TEST_F(FullProjectReport, IsWellFormedAndHoldsEveryDeviceRuleAndChecksum) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_string(html_->c_str(), pugi::parse_default | pugi::parse_doctype);
  ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  const std::string text = All_Text(doc);
  for (int device = 0; device < 64; ++device) {
    EXPECT_NE(text.find("DALI ID Device " + std::to_string(device) + "\n"), std::string::npos) << device;
  }
  for (int rule = 1; rule <= 256; ++rule) EXPECT_NE(text.find("Input " + std::to_string(rule) + "\n"), std::string::npos);
  EXPECT_NE(text.find("Sensor, Push Button, channel 1, instance 1, Button Pressed \u2192 function 1: Multiplication, DALI Channel 1"),
            std::string::npos);
  EXPECT_NE(text.find("46 \u2192 47 \u2192 48 \u2192 49 \u2192 50 \u2192 back to function 46"), std::string::npos);

  image::BankImages images;
  ASSERT_TRUE(image::Compile_Configuration(image::Project_Files_In(dir_->Root() / "Full"), images));
  for (const image::BankFileSummary& file : image::Summarise_Banks(images)) {
    EXPECT_NE(text.find(file.crc32 + "\n"), std::string::npos) << file.name;
    if (file.block_checksum) {
      EXPECT_NE(text.find(std::to_string(*file.block_checksum) + "\n"), std::string::npos) << file.name;
    }
  }
  // The picture: one box for each input, function and target.
  const pugi::xml_node svg = doc.select_node("//*[local-name()='svg']").node();
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg.select_nodes(".//*[local-name()='rect']").size(), 256U + 250U + 81U);
  EXPECT_EQ(doc.select_nodes("//*[local-name()='script']").size(), 0U);
  for (const char* fetch : {" src=", " href=", "url("}) EXPECT_EQ(html_->find(fetch), std::string::npos) << fetch;
}

TEST(ProjectReport, ProjectTextsAreEscapedAndAnEmptyProjectSaysSo) {
  test::ProjectCopies copies;
  const fs::path project = copies.Copy("odd", {{"DALI2_Access.xml", "Mnemonic=\"Lamp\"", "Mnemonic=\"&lt;b&gt; &amp; \x01\xFF\""}});
  const Result<ReportDocument> document = Report_Of_Project(project, English(), "2026-12-21");
  ASSERT_TRUE(document) << document.message();
  const std::string html = Render_Html(*document);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype));
  EXPECT_NE(All_Text(doc).find("<b> & \xEF\xBF\xBD\n"), std::string::npos);

  const fs::path empty = copies.Root() / "empty";
  fs::create_directories(empty / "bin");
  const Result<ReportDocument> nothing = Report_Of_Project(empty, English(), "2026-12-21");
  ASSERT_TRUE(nothing);
  const std::string empty_html = Render_Html(*nothing);
  for (const char* said : {"No device is enabled", "The project has no enabled rules", "No update of this project"}) {
    EXPECT_NE(empty_html.find(said), std::string::npos) << said;
  }
  EXPECT_FALSE(Report_Of_Project(copies.Root() / "missing", English(), "2026-12-21"));
}

TEST(ProjectReport, LastUpdateSaysWhetherTheProjectChangedSince) {
  test::ProjectCopies copies;
  const fs::path project = copies.Copy("hall");
  image::BankImages images;
  ASSERT_TRUE(image::Compile_Configuration(image::Project_Files_In(project), images));
  UpdateRecord sent;
  sent.time = "2026-12-21T08:15:00Z";
  sent.address = "127.0.0.1";
  sent.files = image::Summarise_Banks(images);
  ASSERT_TRUE(Append_Update_Record(project, sent));
  const auto changed_line = [&] {
    const Result<ReportDocument> document = Report_Of_Project(project, English(), "2026-12-21");
    EXPECT_TRUE(document);
    const std::string html = Render_Html(*document);
    const std::size_t at = html.find("<th>Changed since the last update</th><td>");
    return at == std::string::npos ? std::string("missing") : html.substr(at + 42, 3);
  };
  EXPECT_EQ(changed_line(), "no<");
  std::ofstream(project / "ParGen.xml") << "<Par_Gen><DALI_CONSOLE_PORT>10009</DALI_CONSOLE_PORT></Par_Gen>";
  EXPECT_EQ(changed_line(), "yes");
}

}  // namespace
}  // namespace qm::report
