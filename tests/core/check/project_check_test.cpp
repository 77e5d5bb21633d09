#include "core/check/project_check.h"

#include <gtest/gtest.h>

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
            "  \"errors\": 1,\n  \"warnings\": 1,\n  \"unreadable\": false\n}\n");
  EXPECT_EQ(Problem_Line(check.problems[1]), "DALI2_Access.xml:DALI2_SetAccess_Rules:3:Type: warning: w");
}

}  // namespace
}  // namespace qm::check
