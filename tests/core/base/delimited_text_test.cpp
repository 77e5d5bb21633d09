/*
 * Checks reading and writing of separated text and the guessing of its separator. The same texts
 * go through the reader that collects the records and the one that hands them to a callback, and
 * both must agree on records and problems. Written text is read back to show that quoting loses
 * nothing.
 */
#include "core/base/delimited_text.h"

#include <gtest/gtest.h>

namespace qm::text {
namespace {

TEST(DelimitedText, QuotedFieldsKeepSeparatorsQuotesAndLineBreaksAndNameTheirLines) {
  const DelimitedRecords read = Read_Delimited_Records("a,\"b,\"\"c\"\"\r\nd\",e\nf\rg\r\n\r\n\n", ',');
  ASSERT_FALSE(read.problem);
  ASSERT_EQ(read.records.size(), 3u);  // blank lines at the end are no records
  EXPECT_EQ(read.records[0].fields, (std::vector<std::string_view>{"a", "b,\"c\"\r\nd", "e"}));
  EXPECT_EQ(read.records[0].lines, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(read.records[1].fields, std::vector<std::string_view>{"f"});
  EXPECT_EQ(read.records[2].lines, std::vector<int>{4});
}

// A blank line counts as a record only when a record or a problem follows it. Read one at a
// time, in one record whose room is kept, the records are the same as read all at once.
TEST(DelimitedText, BlankLinesCountOnlyBeforeARecordOrAProblem) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> records;
    std::vector<int> first_lines;
    bool problem;
  };
  // A blank line that counts is a record with one empty field. A line holding only "" is a record
  // even at the end of the text, unlike a blank one. In the row with the open quote, the records
  // before the problem are kept.
  const Case cases[] = {
      {"a\n\n\r\nb\n\n", {{"a"}, {""}, {""}, {"b"}}, {1, 2, 3, 4}, false},
      {"\n\r\n\r", {}, {}, false},
      {"\"\"\nb,c\r\n\"\"\r\n", {{""}, {"b", "c"}}, {1, 2}, false},
      {"a\n\n\"open", {{"a"}, {""}}, {1, 2}, true},
      {"a,\"x\"\"y\"\n\nb,\"\"\"\"\n", {{"a", "x\"y"}, {""}, {"b", "\""}}, {1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    const DelimitedRecords all = Read_Delimited_Records(c.text, ',');
    std::vector<std::vector<std::string>> at_once;
    std::vector<int> lines;
    for (const DelimitedRecord& record : all.records) {
      at_once.emplace_back(record.fields.begin(), record.fields.end());
      lines.push_back(record.lines.front());
    }
    EXPECT_EQ(at_once, c.records) << c.text;
    EXPECT_EQ(lines, c.first_lines) << c.text;
    EXPECT_EQ(all.problem.has_value(), c.problem) << c.text;

    std::deque<std::string> unquoted;
    std::vector<std::vector<std::string>> one_at_a_time;
    const auto problem = For_Each_Delimited_Record(c.text, ',', unquoted, [&](const DelimitedRecord& record) {
      // The record is reused for the next call and its fields are only views, so they are copied
      // into strings here.
      one_at_a_time.emplace_back(record.fields.begin(), record.fields.end());
    });
    EXPECT_EQ(one_at_a_time, c.records) << c.text;
    EXPECT_EQ(problem.has_value(), c.problem) << c.text;
  }
}

TEST(DelimitedText, MalformedTextsGiveTheirFirstProblemAndNoRows) {
  struct Case {
    const char* text;
    DelimitedProblem::Kind kind;
    int line;
    int field;
  };
  for (const Case& c : {Case{"a,b\nc,\"open\nstill", DelimitedProblem::Kind::QuoteNotClosed, 2, 2},
                        Case{"\"closed\"x,b", DelimitedProblem::Kind::TextAfterQuote, 1, 1},
                        Case{"a\n\"two\nlines\" after", DelimitedProblem::Kind::TextAfterQuote, 3, 1}}) {
    const DelimitedRead read = Read_Delimited(c.text, ',');
    ASSERT_TRUE(read.problem) << c.text;
    EXPECT_EQ(read.problem->kind, c.kind) << c.text;
    EXPECT_EQ(read.problem->line, c.line) << c.text;
    EXPECT_EQ(read.problem->field, c.field) << c.text;
    EXPECT_TRUE(read.rows.empty()) << c.text;
  }
}

TEST(DelimitedText, WrittenTextReadsBackWithEitherSeparator) {
  const TextBlock rows{{"plain", "semi;colon", " blank ", "quote\"d"}, {"line\nbreak", "", "comma,"}};
  for (char separator : {',', ';', '\t'}) {
    EXPECT_EQ(Read_Delimited(Delimited_Text(rows, separator), separator).rows, rows) << separator;
  }
  // A field with a leading blank is quoted when the separator is a comma but not when it is a tab.
  EXPECT_EQ(Delimited_Text({{"a;b", " c"}}, ','), "\"a;b\",\" c\"\r\n");
  EXPECT_EQ(Delimited_Text({{"a\tb", " c"}}, '\t'), "\"a\tb\"\t c\r\n");
}

TEST(DelimitedText, SeparatorIsTheOneTheFirstLineHoldsMostOfOutsideQuotes) {
  const struct {
    const char* text;
    char separator;
  } cases[] = {
      {"a;b;c\n1,2,3,4,5", ';'},
      {"\"x;y;z\",b", ','},
      {"a,b;c", ','},  // a tie keeps ","
      {"", ','},
      {"a|b|c\n1,2,3,4,5", '|'},
      {"\"x|y|z\";b", ';'},
      {"a;b|c", ';'},  // and ";" before "|"
      {"a,b|c", ','},
      {"a|b|c;d,e", '|'},
  };
  for (const auto& each : cases) EXPECT_EQ(Detect_Separator(each.text), each.separator) << each.text;
}

}  // namespace
}  // namespace qm::text
