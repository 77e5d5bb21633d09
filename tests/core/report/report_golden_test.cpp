// The HTML of a few reports byte for byte against the files kept in tests/data/report:
// whatever makes the report faster must not change a byte of it. After a change of the
// report that is meant, QM_WRITE_GOLDEN=1 writes the new files (look at their diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "core/base/build_identity.h"
#include "core/i18n/language_file.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "support/environment.h"
#include "support/file_bytes.h"
#include "support/posix_only.h"
#include "support/full_project.h"
#include "support/project_copies.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(QM_TEST_DATA_DIR) / "report";

UiStrings Strings_Of(const char* language) {
  UiStrings strings;
  Init_Lang_Table(strings);
  if (language != nullptr) {
    EXPECT_TRUE(Read_Lang_File(strings, fs::path(QM_TEST_DATA_DIR) / ".." / ".." / "languages" / language));
  }
  return strings;
}

// The report with the program's version left out, so that a new version needs no new files.
std::string Versionless(std::string html) {
  const std::string version = kSoftwareVersion;
  for (std::size_t at = html.find(version); at != std::string::npos; at = html.find(version, at)) {
    html.replace(at, version.size(), "@VERSION@");
  }
  return html;
}

void Expect_Golden(const std::string& name, const std::string& html) {
  const fs::path golden = kGoldenDir / (name + ".html");
  if (std::getenv("QM_WRITE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << html;
    return;
  }
  const std::string kept = test::Read_File(golden);
  if (kept == html) return;
  std::size_t at = 0;
  while (at < kept.size() && at < html.size() && kept[at] == html[at]) ++at;
  const std::size_t from = at < 80 ? 0 : at - 80;
  ADD_FAILURE() << golden << " differs at byte " << at << " of " << kept.size() << " (now " << html.size()
                << ")\nkept: " << kept.substr(from, 160) << "\nnow:  " << html.substr(from, 160);
}

// Times of the update history in a fixed zone.
class ReportGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    had_zone_ = old != nullptr;
    zone_ = had_zone_ ? old : "";
    // Windows' C library shortens the zone's name in the times, and its file names hold no < > ".
    QM_POSIX_ONLY("the zone names of TZ and file names with < > \"");
    test::Set_Time_Zone("QMT-1");
  }
  void TearDown() override { test::Set_Time_Zone(had_zone_ ? zone_.c_str() : nullptr); }

  static void Record_Update(const fs::path& project) {
    const Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(project));
    ASSERT_TRUE(compiled.ok()) << compiled.message();
    UpdateRecord sent;
    sent.time = "2026-12-21T08:15:00Z";
    sent.address = "127.0.0.1";
    sent.option = 1;
    sent.files = image::Summarise_Banks(*compiled);
    ASSERT_TRUE(Append_Update_Record(project, sent));
  }

  static std::string Html_Of(const fs::path& project, const UiStrings& strings, const HandoverFields* fields = nullptr) {
    const Result<ReportDocument> document = Report_Of_Project(project, strings, "2026-12-21", fields);
    EXPECT_TRUE(document) << document.message();
    return document ? Versionless(Render_Html(*document)) : std::string();
  }

  test::ProjectCopies copies_;

 private:
  bool had_zone_ = false;
  std::string zone_;
};

TEST_F(ReportGolden, FullProjectWithItsHandoverDetails) {
  const fs::path project = copies_.Root() / "Full";
  ASSERT_TRUE(test::Write_Full_Project(project));
  Record_Update(project);
  HandoverFields fields;
  fields.values = {"Hall 7", "Via Roma 1, Milano", "Acme & Sons", "R. Rossi", "Lights \"Ltd\"", "2026-12-20",
                   "Scene 3 <not set>\nBack door: no sensor"};
  Expect_Golden("full", Html_Of(project, Strings_Of(nullptr), &fields));
}

TEST_F(ReportGolden, SampleProjectInEachLanguage) {
  const fs::path project = copies_.Copy("hall");
  Record_Update(project);
  Expect_Golden("sample-english", Html_Of(project, Strings_Of(nullptr)));
  Expect_Golden("sample-italiano", Html_Of(project, Strings_Of("Italiano.lng")));
  Expect_Golden("sample-deutsch", Html_Of(project, Strings_Of("Deutsch.lng")));
}

// Markup, quotes, control characters and broken UTF-8 in the project's texts and in the
// handover details (which also go into the style sheet's page header), and a project with
// nothing in it.
TEST_F(ReportGolden, OddTextsAndAnEmptyProject) {
  const fs::path project =
      copies_.Copy("odd <&> \"q\"", {{"DALI2_Access.xml", "Mnemonic=\"Lamp\"", "Mnemonic=\"&lt;b&gt; &amp; &quot;x\\y&quot; \x01\xFF\t\""}});
  HandoverFields fields;
  fields.values[kSite] = "Hall \"7\" \\ <b>&amp; \x02\xC3";
  fields.values[kNotes] = "a\tb\r\nc";
  Expect_Golden("odd", Html_Of(project, Strings_Of(nullptr), &fields));

  const fs::path empty = copies_.Root() / "empty";
  fs::create_directories(empty / "bin");
  Expect_Golden("empty", Html_Of(empty, Strings_Of(nullptr)));
}

}  // namespace
}  // namespace qm::report
