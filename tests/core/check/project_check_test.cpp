#include "core/check/project_check.h"

#include <gtest/gtest.h>

namespace qm::check {
namespace {

TEST(ProblemsJson, TextsStayValidUtf8AndEscaped) {
  ProjectCheck check;
  check.problems.push_back({"ParGen.xml", "", 0, "", Severity::Error, 2862,
                            std::string("Datei \xC3\xA4 \"q\" \\ \t \xFF\xC3 end")});
  check.problems.push_back({"DALI2_Access.xml", "DALI2_SetAccess_Rules", 3, "Type", Severity::Warning, 2854, "w"});
  const std::string json = Problems_Json(check);
  EXPECT_NE(json.find(R"("text": "Datei ä \"q\" \\ \u0009 )" "\xEF\xBF\xBD\xEF\xBF\xBD" R"( end")"), std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("row": 3, "column": "Type", "severity": "warning", "text_id": 2854)"), std::string::npos);
  EXPECT_NE(json.find("\"errors\": 1,\n  \"warnings\": 1,\n  \"unreadable\": false\n}\n"), std::string::npos);
  EXPECT_EQ(Problem_Line(check.problems[1]), "DALI2_Access.xml:DALI2_SetAccess_Rules:3:Type: warning: w");
  EXPECT_EQ(Problems_Json(ProjectCheck{}),
            "{\n  \"problems\": [],\n  \"errors\": 0,\n  \"warnings\": 0,\n  \"unreadable\": false\n}\n");
}

}  // namespace
}  // namespace qm::check
