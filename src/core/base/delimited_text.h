#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Texts of fields split by one separator, as spreadsheets write and read them: CSV
// files (RFC 4180) and the blocks of cells they put on the clipboard.
namespace qm::text {

// A rectangle of texts, row by row, as a spreadsheet copies it; rows may differ in length.
using TextBlock = std::vector<std::vector<std::string>>;

// Appends one line: the fields separated by `separator`, CR LF at the end. A field is
// quoted (its quotes doubled) where it holds the separator, a quote or a line break;
// with any separator but a tab also where it holds "," or ";" (the separators a reader
// may guess) or a blank at either end, which some spreadsheets drop from bare fields.
void Append_Delimited_Line(std::string& out, std::span<const std::string> fields, char separator);

// Every row as such a line.
std::string Delimited_Text(const TextBlock& rows, char separator);

// What stops the reading of a text: a quote left open (at the line where the quoted
// field starts) or text after a closing quote. `field` is counted from 1.
struct DelimitedProblem {
  enum class Kind { QuoteNotClosed, TextAfterQuote };
  Kind kind;
  int line;
  int field;
};

// One line of fields and the line of the text each field starts on (a quoted field
// may hold line breaks). The fields are views into the text read; a quoted field with
// doubled quotes is held in its record set's `unquoted`, whose texts never move.
struct DelimitedRecord {
  std::vector<std::string_view> fields;
  std::vector<int> lines;
};

// The records of a text; blank lines at its end are no records. Lines end in CR LF,
// LF or CR. A malformed text gives the records before it and its problem. The records
// are good for as long as the text read lives.
struct DelimitedRecords {
  std::vector<DelimitedRecord> records;
  std::deque<std::string> unquoted;
  std::optional<DelimitedProblem> problem;
};
DelimitedRecords Read_Delimited_Records(std::string_view text, char separator);

// The same records handed to `take` one at a time, in one record whose room is kept from
// one to the next (`take` may move its fields out), then the problem that stopped the
// reading, if any; a doubled quote's field is held in `unquoted`. A reader that looks at
// one record at a time needs no room for all of them.
std::optional<DelimitedProblem> For_Each_Delimited_Record(std::string_view text, char separator,
                                                          std::deque<std::string>& unquoted,
                                                          const std::function<void(DelimitedRecord&)>& take);

// The rows of a text (UTF-8); a malformed text gives its problem and no rows.
struct DelimitedRead {
  TextBlock rows;
  std::optional<DelimitedProblem> problem;
};
DelimitedRead Read_Delimited(std::string_view text, char separator);

// The one of ",", ";" and "|" that the first line holds most of outside quotes; a tie
// goes to "," before ";" before "|".
char Detect_Separator(std::string_view text);

}  // namespace qm::text
