#include "core/check/project_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/i18n/language_file.h"
#include "support/posix_only.h"
#include "support/temp_workspace.h"

namespace qm::check {
namespace {

TEST(ProblemsJson, EveryProblemWithItsPlaceAndTheCounts) {
  ProjectCheck check;
  check.problems.push_back({"ParGen.xml", "", 0, "", Severity::Error, 2862, "broken \"q\""});
  check.problems.push_back({"DALI2_Access.xml", "DALI2_SetAccess_Rules", 3, "Type", Severity::Warning, 2854, "w"});
  EXPECT_EQ(Problems_Json(check),
            "{\n  \"problems\": [\n    {\n      \"file\": \"ParGen.xml\",\n      \"table\": \"\",\n      \"row\": 0,\n"
            "      \"column\": \"\",\n      \"severity\": \"error\",\n      \"text_id\": 2862,\n"
            "      \"text\": \"broken \\\"q\\\"\"\n    },\n    {\n      \"file\": \"DALI2_Access.xml\",\n"
            "      \"table\": \"DALI2_SetAccess_Rules\",\n      \"row\": 3,\n      \"column\": \"Type\",\n"
            "      \"severity\": \"warning\",\n      \"text_id\": 2854,\n      \"text\": \"w\"\n    }\n  ],\n"
            "  \"errors\": 1,\n  \"warnings\": 1,\n  \"information\": 0,\n  \"unreadable\": false\n}\n");
  EXPECT_EQ(Problem_Line(check.problems[1]), "DALI2_Access.xml:DALI2_SetAccess_Rules:3:Type: warning: w");
}

// Each problem's text is kept by its check, not by whoever wrote it: hundreds of texts and
// one longer than the rest all stay whole, in a copy that outlives the original, in a check
// moved or assigned from another.
TEST(ProjectCheck, EveryTextStaysWithItsCheckWhenCopiedMovedOrAssigned) {
  std::vector<std::string> texts;
  for (int i = 0; i < 600; ++i) texts.push_back("Problem " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), '.'));
  texts.push_back(std::string(40000, 'x'));
  texts.push_back("");
  texts.push_back("after the long one");
  const auto expect_texts = [&texts](const ProjectCheck& check, const char* what) {
    ASSERT_EQ(check.problems.size(), texts.size()) << what;
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(check.problems[i].text, texts[i]) << what << ", text " << i;
  };
  std::optional<ProjectCheck> original(std::in_place);
  for (size_t i = 0; i < texts.size(); ++i) {
    original->Add({"ParGen.xml", "", 0, "", Severity::Warning, static_cast<int>(i), {}}, std::string(texts[i]));
  }
  expect_texts(*original, "original");
  ProjectCheck copy = *original;
  original.reset();
  expect_texts(copy, "copy of a check gone since");
  ProjectCheck moved = std::move(copy);
  expect_texts(moved, "moved");
  ProjectCheck assigned;
  assigned.Add({"ParGen.xml", "", 0, "", Severity::Error, 1, {}}, "replaced by the assignment");
  assigned = moved;
  moved = ProjectCheck();
  expect_texts(assigned, "assigned from a check emptied since");
}

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "check";

UiStrings English() {
  UiStrings strings;
  Init_Lang_Table(strings);
  return strings;
}

std::vector<std::string> Lines_Of(const ProjectCheck& check) {
  std::vector<std::string> lines;
  for (const Problem& problem : check.problems) lines.push_back(Problem_Line(problem));
  return lines;
}

// Rows of the file past the window's tables are errors naming the first row lost.
TEST(ProjectCheck, RowsPastTheTablesAreErrorsNamingTheFirstRowLost) {
  const ProjectCheck check = Check_Project(image::Project_Files_In(kData / "capacity"), English());
  const std::vector<std::string> lines = Lines_Of(check);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "DALI2_Access.xml:DALI2_Functions_Rules:251:Function: error: Functions - Error Row 251!! The "
                      "file holds 251 function rows and the table takes 250: this row and those after it would be "
                      "lost on saving");
  EXPECT_EQ(lines[1], "DALI2_Access.xml:DALI2_SetAccess_Rules:257:DeviceSensor: error: Set Access - Error Row 257!! "
                      "The file holds 257 rules and the table takes 256: this row and those after it would be lost "
                      "on saving");
}

// The check reads the files as the compile does, from the same load: a project file that is a
// link out of the project cannot be read for either, and the compile's images come from the
// documents the check saw.
TEST(ProjectCheck, ReadsTheFilesAsTheCompileDoes) {
  QM_POSIX_ONLY("symbolic links, which std::filesystem makes none of on Windows");
  test::TempWorkspace workspace;
  const std::filesystem::path project = workspace.Root() / "Hall", elsewhere = workspace.Root() / "elsewhere";
  std::filesystem::create_directories(project);
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere / "ParGen.xml") << "<Par_Gen/>";
  std::filesystem::create_symlink(elsewhere / "ParGen.xml", project / "ParGen.xml");
  const image::LoadedProject loaded = image::Load_Project(image::Project_Files_In(project));
  const ProjectCheck check = Check_Loaded_Project(loaded, English());
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems[0].text_id, 2863);
  EXPECT_NE(check.problems[0].text.find("leads out of its folder"), std::string::npos) << check.problems[0].text;
  EXPECT_TRUE(check.unreadable);
  EXPECT_EQ(loaded.First_Failure().message(), loaded.par_gen.status.message());
}

// A well-formed file whose root the readers do not find is an error, not a file read as
// empty: ParGen.xml and the device file are read from their first node, the DALI-2 file
// from its DALI2_Access element.
TEST(ProjectCheck, AFileWhoseRootIsNotReadIsAnError) {
  struct Case {
    const char* file;
    const char* text;
    int text_id;  // 0: no problem of the whole file
  };
  const Case cases[] = {
      {"ParGen.xml", "<?xml version=\"1.0\"?><Par_Gen><MTCPs_IP1>10</MTCPs_IP1></Par_Gen>", 3900},
      {"ParGen.xml", "<!-- edited by hand --><Par_Gen/>", 3900},
      {"ParGen.xml", "<?tool x?><Par_Gen/>", 0},
      {"ParGen.xml", "<!DOCTYPE Par_Gen><Par_Gen/>", 0},
      {"DALI_Access.xml", "<?xml version=\"1.0\"?><DALI_Access><DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0></DALI_Access>", 3900},
      {"DALI2_Access.xml", "<DALI2_Acces><DALI2_SetAccess_Rules/></DALI2_Acces>", 3901},
      {"DALI2_Access.xml", "<?xml version=\"1.0\"?><DALI2_Access/>", 0},
  };
  for (const Case& c : cases) {
    test::TempWorkspace workspace;
    std::ofstream(workspace.Root() / c.file) << c.text;
    const ProjectCheck check = Check_Project(image::Project_Files_In(workspace.Root()), English());
    std::vector<int> whole_file;
    for (const Problem& problem : check.problems) {
      if (problem.row == 0 && problem.column.empty()) whole_file.push_back(problem.text_id);
    }
    EXPECT_EQ(whole_file, c.text_id ? std::vector<int>{c.text_id} : std::vector<int>{}) << c.text;
    EXPECT_EQ(check.Has_Errors(), c.text_id != 0) << c.text;
  }
}

}  // namespace
}  // namespace qm::check
