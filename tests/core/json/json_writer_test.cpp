/*
 * Checks JSON output at two levels: Quoted, which turns arbitrary bytes into an ASCII string
 * literal, and Writer, which builds a document through chained calls. Inside an object a value
 * needs its name first, through Member or a preceding Key, and each Begin call is matched by its
 * End call before the text is taken.
 */
#include "core/json/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qm::json {
namespace {

TEST(JsonQuoted, EscapesWhatJsonNeedsAndWritesPlainAscii) {
  struct Case {
    // A std::string rather than a char pointer, so that a case can contain a zero byte; such a
    // case passes its length explicitly.
    std::string text;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nnext\ttab", R"("line\nnext\ttab")"},
      {std::string("\x01\x1F\x7F", 3), R"("\u0001\u001f\u007f")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"caf\xC3\xA9", R"("caf\u00e9")"},               // two-byte UTF-8
      {"\xE2\x82\xAC", R"("\u20ac")"},                  // three bytes
      {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},        // four bytes: a surrogate pair
      {"\xE9t\xE9", R"("\ufffdt\ufffd")"},              // Latin-1 bytes are no UTF-8
      {"\xC0\xAF", R"("\ufffd\ufffd")"},                // overlong form
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},      // an encoded surrogate
      {"\xE2\x82", R"("\ufffd\ufffd")"},                // cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.quoted;
}

TEST(JsonWriter, NestsWithTwoBlanksAndWritesEmptyContainersShort) {
  Writer out;
  // The count is the largest unsigned 64-bit value, which would lose digits if it went through a
  // double.
  out.Begin_Object()
      .Member("name", "Hall")
      .Member("count", std::uint64_t{18446744073709551615U})
      .Member("offset", -3)
      .Member("ok", true)
      .Key("none")
      .Null()
      .Key("list")
      .Begin_Array()
      .Number(1)
      .Begin_Object()
      .Member("k", std::string("v"))
      .End_Object()
      .Begin_Array()
      .End_Array()
      .End_Array()
      .Key("empty")
      .Begin_Object()
      .End_Object()
      .Key("ratio")
      .Number_Text("2.5")
      .End_Object();
  EXPECT_EQ(out.Finish(),
            "{\n"
            "  \"name\": \"Hall\",\n"
            "  \"count\": 18446744073709551615,\n"
            "  \"offset\": -3,\n"
            "  \"ok\": true,\n"
            "  \"none\": null,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"k\": \"v\"\n"
            "    },\n"
            "    []\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"ratio\": 2.5\n"
            "}\n");
}

TEST(JsonWriter, LineLayoutHasNoBlanksBetweenTokens) {
  Writer out(Writer::Layout::Line);
  out.Begin_Object().Member("a", 1).Key("b").Begin_Array().String("x y").Bool(false).End_Array().Key("c");
  out.Begin_Object().End_Object().End_Object();
  // Document returns the text without the closing line feed that Finish shows in the other tests.
  EXPECT_EQ(out.Document(), R"({"a":1,"b":["x y",false],"c":{}})");
}

TEST(JsonWriter, ATopLevelScalarIsADocumentToo) {
  Writer out;
  out.String("x\xFF");
  EXPECT_EQ(out.Finish(), "\"x\\ufffd\"\n");
}

}  // namespace
}  // namespace qm::json
