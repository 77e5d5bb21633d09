// Every file and document the core writes is the same in every locale: the windowed
// program runs in the user's locale, where a printf-style decimal would get a comma.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/base/number_text.h"
#include "core/dali/dali_access.h"
#include "core/dali/dali_files.h"
#include "core/dali/table_csv.h"
#include "core/i18n/language_file.h"
#include "core/image/bank_dump.h"
#include "core/image/bank_summary.h"
#include "core/image/compile.h"
#include "core/report/project_diff.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "core/update/update_history.h"
#include "support/full_project.h"
#include "support/scoped_locale.h"
#include "support/temp_workspace.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

// The full project, with decimal values in two function rules (one typed with a comma).
bool Write_Project(const fs::path& dir, const char* value) {
  if (!test::Write_Full_Project(dir)) return false;
  dali::DaliTables tables = test::Full_Tables();
  tables.functions.Set_Text(1, dali::kFunCondition, "When Greater to Value");
  tables.functions.Set_Text(1, dali::kFunValue, value);
  tables.functions.Set_Text(2, dali::kFunCondition, "When Lower to Value");
  tables.functions.Set_Text(2, dali::kFunValue, "0.1");
  return dali::Write_Dali2_File(tables.functions, tables.rules, dir / "DALI2_Access.xml").ok();
}

// Every output, by name: the report, each bank file's dump in text and JSON, each
// table's CSV, the comparison of the two projects and an update history line.
std::map<std::string, std::string> All_Outputs(const fs::path& a, const fs::path& b) {
  std::map<std::string, std::string> out;
  UiStrings english;
  Init_Lang_Table(english);
  const Result<ReportDocument> document = Report_Of_Project(a, english, "2026-12-21");
  out["report"] = document ? Render_Html(*document) : document.message();

  const Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(a));
  if (!compiled) out["compile"] = compiled.message();
  const image::BankImages images = compiled ? *compiled : image::BankImages();
  const std::pair<const char*, const std::vector<std::uint8_t>*> banks[] = {
      {image::kBankFileName, &images.Bank}, {image::kEsp32_1FileName, &images.Esp32_1},
      {image::kEsp32_2FileName, &images.Esp32_2}};
  for (const auto& [name, bytes] : banks) {
    const std::optional<image::BankDescription> dump = image::Describe_Bank_File(*bytes);
    out[std::string(name) + " text"] = dump ? json::Render_Text(dump->tree) : "no dump";
    out[std::string(name) + " json"] = dump ? json::Render_Json(dump->tree) : "no dump";
  }

  dali::DaliTables tables;
  if (const Status read = dali::Open_Dali_Tables(tables, a / "DALI_Access.xml", a / "DALI2_Access.xml", english); !read) {
    out["tables"] = read.message();
  }
  for (const dali::DaliPage page : {dali::DaliPage::Devices, dali::DaliPage::Rules, dali::DaliPage::Functions}) {
    out["csv " + text::Whole_Text(static_cast<int>(page))] = dali::Table_Csv(tables, page, english);
  }

  const Result<DiffResult> compared = Diff_Projects(a, b);
  if (!compared) out["diff"] = compared.message();
  const DiffResult diff = compared ? *compared : DiffResult();
  out["diff text"] = Render_Diff_Text(diff);
  out["diff json"] = json::Render_Json(Diff_As_Tree(diff));

  UpdateRecord record{"2026-12-21T08:15:00Z", "127.0.0.1", 2, true, 0, image::Summarise_Banks(images)};
  out["history"] = History_Line(record);
  return out;
}

TEST(OutputsInEveryLocale, AreByteForByteThoseOfTheCLocale) {
  test::TempWorkspace workspace;
  const fs::path a = workspace.Root() / "A";
  const fs::path b = workspace.Root() / "B";
  ASSERT_TRUE(Write_Project(a, "12,75"));
  ASSERT_TRUE(Write_Project(b, "2.5e3"));
  std::map<std::string, std::string> reference;
  {
    test::ScopedLocale c_locale(test::kPlainLocale);
    ASSERT_TRUE(c_locale.Active());
    reference = All_Outputs(a, b);
  }
  // The decimals are there to be got wrong: the function values and the picture's
  // fractional positions.
  EXPECT_NE(reference["bank.bin json"].find("12.75"), std::string::npos);
  EXPECT_NE(reference["bank.bin json"].find("0.1"), std::string::npos);
  EXPECT_NE(reference["diff text"].find("12.75 -> 2500"), std::string::npos) << reference["diff text"];
  EXPECT_NE(reference["report"].find(".5 "), std::string::npos);
  for (const char* name : test::kCommaLocales) {
    SCOPED_TRACE(name);
    test::ScopedLocale locale(name);
    if (!locale.Active()) GTEST_SKIP() << test::Locale_Missing(name);
    const std::map<std::string, std::string> outputs = All_Outputs(a, b);
    for (const auto& [what, bytes] : reference) EXPECT_TRUE(outputs.at(what) == bytes) << what << " differs";
  }
}

}  // namespace
}  // namespace qm::report
