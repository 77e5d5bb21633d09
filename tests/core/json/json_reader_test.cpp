/*
 * Checks the JSON parser against the renderer's own output, against malformed text and against a
 * few exact token values. Parsing yields an optional DumpNode tree that is empty on refusal.
 */
#include "core/json/json_reader.h"

#include <gtest/gtest.h>

namespace qm::json {
namespace {

TEST(JsonReader, ReadsWhatRenderJsonWrites) {
  DumpNode tree = DumpNode::Object();
  DumpNode list = DumpNode::Array();
  list.Push(DumpNode::Number(std::uint64_t{42})).Push(DumpNode::Number(2.5f)).Push(DumpNode::Bool(false));
  tree.Add("text", DumpNode::Text("quote \" slash \\ tab \t byte \xE9 end"))
      .Add("list", std::move(list))
      .Add("empty", DumpNode::Object());
  for (const std::string& json : {Render_Json(tree), Render_Json_Line(tree)}) {
    const std::optional<DumpNode> read = Parse_Json(json);
    ASSERT_TRUE(read) << json;
    // Trees are compared through their rendered text, so both layouts must read back to the same
    // tree.
    EXPECT_EQ(Render_Json(*read), Render_Json(tree));
  }
  EXPECT_EQ(Render_Json_Line(tree).find('\n'), std::string::npos);
}

TEST(JsonReader, RefusesWhatIsNotOneValue) {
  // A bare null is refused along with the malformed texts, although it is valid JSON.
  for (const char* text : {"", "{", "{\"a\":}", "[1,]", "{\"a\":1,}", "01", "1.", "-", "\"tab\there\"", "\"\\x\"",
                           "{} {}", "null", "{\"a\" 1}", "[\"\\u12\"]", "tru"}) {
    EXPECT_FALSE(Parse_Json(text)) << text;
  }
  EXPECT_FALSE(Parse_Json(std::string(100, '[') + std::string(100, ']')));  // too deep
  EXPECT_TRUE(Parse_Json(std::string(60, '[') + std::string(60, ']')));
}

TEST(JsonReader, ReadsNumbersAndEscapes) {
  const std::optional<DumpNode> read = Parse_Json(R"( [-0.5e+3, 0, "\u00e9\u20ac\n\/"] )");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->items().size(), 3U);
  EXPECT_EQ(read->items()[0].scalar(), "-0.5e+3");
  EXPECT_EQ(read->items()[1].scalar(), "0");
  EXPECT_EQ(read->items()[2].scalar(), "\xE9\xE2\x82\xAC\n/");
}

}  // namespace
}  // namespace qm::json
