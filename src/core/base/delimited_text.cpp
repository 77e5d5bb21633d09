/*
 * Writes rows of fields as separated lines and parses such lines back. The parser makes one pass
 * over the text, keeping its position and line number between records, and hands each record to a
 * callback; Read_Delimited_Records collects them and Read_Delimited copies them into strings of
 * their own. Fields stay views into the text unless a doubled quote forces an unquoted copy, so
 * the text and the `unquoted` store must outlive the records.
 */
#include "core/base/delimited_text.h"

namespace qm::text {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool Needs_Quotes(std::string_view field, char separator) {
  if (field.find_first_of("\"\r\n") != std::string_view::npos || field.find(separator) != std::string_view::npos) {
    return true;
  }
  if (separator == '\t') return false;
  if (field.find_first_of(",;") != std::string_view::npos) return true;
  // The test for empty comes first because front() and back() are undefined on an empty field.
  return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

void Append_Field(std::string& out, std::string_view field, char separator) {
  if (!Needs_Quotes(field, separator)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool Is_Line_End(char c) { return c == '\r' || c == '\n'; }

class DelimitedParser {
 public:
  DelimitedParser(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // Blank lines at the end are no rows: a blank record is handed on only once a record
  // follows it, or a problem does.
  std::optional<DelimitedProblem> Parse(std::deque<std::string>& unquoted,
                                        const std::function<void(DelimitedRecord&)>& take) {
    DelimitedRecord record;
    std::vector<int> blank_lines;
    // Fills the blank record anew for each line, since `take` may have moved its fields out.
    const auto hand_on_blanks = [&] {
      DelimitedRecord blank;
      for (const int line : blank_lines) {
        blank.fields.assign(1, std::string_view());
        blank.lines.assign(1, line);
        take(blank);
      }
      blank_lines.clear();
    };
    while (pos_ < text_.size()) {
      record.fields.clear();
      record.lines.clear();
      if (auto problem = Read_Record(record, unquoted)) {
        // The blank lines before a malformed record are handed on; the malformed record itself is
        // not.
        hand_on_blanks();
        return problem;
      }
      if (Is_Blank_Record(record)) {
        blank_lines.push_back(record.lines.front());
        continue;
      }
      hand_on_blanks();
      take(record);
    }
    return std::nullopt;
  }

 private:
  static bool Is_Blank_Record(const DelimitedRecord& record) {
    // A line that holds just a pair of quotes also reads as one empty field and so counts as
    // blank.
    return record.fields.size() == 1 && record.fields.front().empty();
  }

  std::optional<DelimitedProblem> Read_Record(DelimitedRecord& record, std::deque<std::string>& unquoted) {
    while (true) {
      const int column = static_cast<int>(record.fields.size()) + 1;
      // Noted before the field is read, because a quoted field can move line_ on.
      record.lines.push_back(line_);
      std::string_view field;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        if (auto problem = Read_Quoted(field, unquoted, column)) return problem;
      } else {
        field = Read_Plain();
      }
      record.fields.push_back(field);
      if (pos_ < text_.size() && text_[pos_] == separator_) {
        ++pos_;
        // After a separator another field always follows, even at the end of the text: "a," gives
        // "a" and an empty field.
        continue;
      }
      Skip_Line_End();
      return std::nullopt;
    }
  }

  // The field between the quotes, as a view while it holds no doubled quote.
  std::optional<DelimitedProblem> Read_Quoted(std::string_view& field, std::deque<std::string>& unquoted,
                                              int column) {
    const int first_line = line_;
    const size_t start = ++pos_;
    std::string* copy = nullptr;
    while (true) {
      if (pos_ >= text_.size()) return DelimitedProblem{DelimitedProblem::Kind::QuoteNotClosed, first_line, column};
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          // The first doubled quote starts the copy with the text before it; from then on each
          // character is appended. In "a""b" (outer quotes included) pos_ is 3 and start 1, so one
          // character, a, is copied, and the field becomes a"b. The deque keeps earlier strings in
          // place as it grows, which keeps the views to them valid.
          if (copy == nullptr) copy = &unquoted.emplace_back(text_.substr(start, pos_ - start - 1));
          *copy += '"';
          ++pos_;
          continue;
        }
        break;
      }
      // A CR followed by LF is not counted, as the LF counts for the pair.
      if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) ++line_;
      if (copy != nullptr) *copy += c;
    }
    // pos_ is already past the closing quote, hence the 1 taken off.
    field = copy != nullptr ? std::string_view(*copy) : text_.substr(start, pos_ - start - 1);
    if (pos_ < text_.size() && text_[pos_] != separator_ && !Is_Line_End(text_[pos_])) {
      return DelimitedProblem{DelimitedProblem::Kind::TextAfterQuote, line_, column};
    }
    return std::nullopt;
  }

  std::string_view Read_Plain() {
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != separator_ && !Is_Line_End(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // CR LF, LF or CR.
  void Skip_Line_End() {
    if (pos_ >= text_.size()) return;
    // Steps over the first character of the line end, and over the LF as well when that was a CR.
    if (text_[pos_++] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  }

  std::string_view text_;
  char separator_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

void Append_Delimited_Line(std::string& out, std::span<const std::string> fields, char separator) {
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out += separator;
    first = false;
    Append_Field(out, field, separator);
  }
  out += kLineEnd;
}

std::string Delimited_Text(const TextBlock& rows, char separator) {
  std::string out;
  for (const auto& fields : rows) Append_Delimited_Line(out, fields, separator);
  return out;
}

DelimitedRecords Read_Delimited_Records(std::string_view text, char separator) {
  DelimitedRecords result;
  result.problem = For_Each_Delimited_Record(text, separator, result.unquoted, [&](DelimitedRecord& record) {
    // Moving is allowed here because the parser clears both vectors before it fills them again.
    result.records.push_back(std::move(record));
  });
  return result;
}

std::optional<DelimitedProblem> For_Each_Delimited_Record(std::string_view text, char separator,
                                                          std::deque<std::string>& unquoted,
                                                          const std::function<void(DelimitedRecord&)>& take) {
  return DelimitedParser(text, separator).Parse(unquoted, take);
}

DelimitedRead Read_Delimited(std::string_view text, char separator) {
  const DelimitedRecords parsed = Read_Delimited_Records(text, separator);
  DelimitedRead result;
  result.problem = parsed.problem;
  if (parsed.problem) return result;
  // Copies the views into strings, as `parsed` and its unquoted texts end with this function.
  for (const DelimitedRecord& record : parsed.records) result.rows.emplace_back(record.fields.begin(), record.fields.end());
  return result;
}

char Detect_Separator(std::string_view text) {
  int commas = 0;
  int semicolons = 0;
  int bars = 0;
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the state twice and so leaves it as it was. A line break inside quotes
    // does not end the first line.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    bars += c == '|';
  }
  // A bar must outnumber both others. "a;b;c,d" has two semicolons against one comma and gives
  // ';'; a line with none of the three gives ','.
  if (bars > commas && bars > semicolons) return '|';
  return semicolons > commas ? ';' : ',';
}

}  // namespace qm::text
