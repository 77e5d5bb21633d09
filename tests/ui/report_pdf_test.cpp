#include "ui/report_pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/i18n/language_file.h"
#include "core/update/update_history.h"
#include "support/file_bytes.h"
#include "support/full_project.h"
#include "support/temp_workspace.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

bool Have_Program(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// pdftotext (poppler-utils) reads the PDF back as another program would.
TEST(ReportPdf, FullProjectReadsBackWithEveryDeviceRuleChecksumAndPageNumber) {
  if (!Have_Program("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  test::Test_Application();
  test::TempWorkspace ws;
  const fs::path project = ws.Root() / "Full";
  ASSERT_TRUE(test::Write_Full_Project(project));
  UiStrings strings;
  Init_Lang_Table(strings);
  const Result<report::ReportDocument> document = report::Report_Of_Project(project, strings, "2026-12-21");
  ASSERT_TRUE(document) << document.message();
  const fs::path pdf = ws.Root() / "full.pdf";
  ASSERT_TRUE(Write_Report_Pdf(*document, strings[3203], pdf));

  const fs::path text_file = ws.Root() / "full.txt";
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + text_file.string() + "'").c_str()), 0);
  const std::string text = test::Read_File(text_file);
  for (int device = 0; device < 64; ++device) {
    EXPECT_NE(text.find("DALI ID Device " + std::to_string(device)), std::string::npos) << device;
  }
  for (int rule = 1; rule <= 256; ++rule) {
    EXPECT_NE(text.find("Input " + std::to_string(rule)), std::string::npos) << rule;
  }
  image::BankImages images;
  ASSERT_TRUE(image::Compile_Configuration(image::Project_Files_In(project), images));
  for (const image::BankFileSummary& file : image::Summarise_Banks(images)) {
    EXPECT_NE(text.find(file.crc32), std::string::npos) << file.name;
  }
  EXPECT_NE(text.find("Commissioning Report \u2014 Full"), std::string::npos) << "the header";
  EXPECT_NE(text.find("Page 1 of "), std::string::npos);
  const std::size_t last = text.rfind("Page ");
  ASSERT_NE(last, std::string::npos);
  // "Page n of n" on the last page.
  int page = 0, pages = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + last, "Page %d of %d", &page, &pages), 2);
  EXPECT_EQ(page, pages);
  EXPECT_GT(pages, 3);
}

}  // namespace
}  // namespace qm::ui
