#include "core/dali/table_csv.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "core/base/text.h"
#include "core/dali/cell_input.h"
#include "core/dali/dali_access.h"
#include "core/dali/table_changes.h"
#include "core/i18n/language_file.h"
#include "core/platform/safe_file.h"

namespace qm::dali {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// UI texts of the problems.
constexpr int kQuoteNotClosed = 3050;
constexpr int kTextAfterQuote = 3051;
constexpr int kTooManyFields = 3052;
constexpr int kTooManyRows = 3053;
constexpr int kCellRefused = 3054;

// The columns a file holds: all but the row numbers.
std::vector<int> File_Columns(const Table& table) {
  std::vector<int> columns;
  for (int column = 0; column < table.Column_Count(); ++column) {
    if (table.Columns()[static_cast<size_t>(column)].editor != CellEditor::RowNumber) columns.push_back(column);
  }
  return columns;
}

// A CSV file also quotes ";" (the other separator an import accepts) and blanks at
// the ends, which some spreadsheets drop from bare fields.
bool Needs_Quotes(std::string_view field, char separator) {
  if (field.find_first_of("\"\r\n") != std::string_view::npos || field.find(separator) != std::string_view::npos) {
    return true;
  }
  if (separator != ',') return false;
  if (field.find(';') != std::string_view::npos) return true;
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

template <class Fields>
void Append_Line(std::string& out, const Fields& fields, char separator) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) out += separator;
    first = false;
    Append_Field(out, field, separator);
  }
  out += kLineEnd;
}

Table Empty_Rows_Like(const Table& table, DaliPage page) {
  Table empty = table;
  Reset_Rows(page, empty);
  return empty;
}

bool Row_Is_Empty(const Table& table, const Table& empty, int row) {
  for (int column = 0; column < table.Column_Count(); ++column) {
    const Cell& cell = table.At(row, column);
    const Cell& blank = empty.At(row, column);
    if (cell.text != blank.text || cell.checked != blank.checked) return false;
  }
  return true;
}

// Every device row; for the other tables the rows up to the last one in use.
int Rows_To_Write(const Table& table, DaliPage page) {
  if (page == DaliPage::Devices) return table.Row_Count();
  const Table empty = Empty_Rows_Like(table, page);
  int last = table.Row_Count();
  while (last > 0 && Row_Is_Empty(table, empty, last)) --last;
  return last;
}

// ---- reading ----

// Fields are views into the text read; a quoted field with doubled quotes is held in
// its record set's `unquoted`, whose texts never move.
struct CsvRecord {
  std::vector<std::string_view> fields;
  std::vector<int> lines;  // the line each field starts on
};

struct CsvRecords {
  std::vector<CsvRecord> records;
  std::deque<std::string> unquoted;
  std::optional<CsvProblem> problem;
};

// "," unless the first line holds more ";" than "," outside quotes.
char Detect_Separator(std::string_view text) {
  int commas = 0;
  int semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
  }
  return semicolons > commas ? ';' : ',';
}

bool Is_Line_End(char c) { return c == '\r' || c == '\n'; }

class CsvParser {
 public:
  CsvParser(std::string_view text, char separator) : text_(text), separator_(separator) {}

  CsvRecords Parse() {
    CsvRecords result;
    while (pos_ < text_.size()) {
      CsvRecord record;
      if (auto problem = Read_Record(record, result.unquoted)) {
        result.problem = problem;
        return result;
      }
      result.records.push_back(std::move(record));
    }
    // Blank lines at the end are no rows.
    while (!result.records.empty() && Is_Blank_Record(result.records.back())) result.records.pop_back();
    return result;
  }

 private:
  static bool Is_Blank_Record(const CsvRecord& record) {
    return record.fields.size() == 1 && record.fields.front().empty();
  }

  std::optional<CsvProblem> Read_Record(CsvRecord& record, std::deque<std::string>& unquoted) {
    while (true) {
      const int column = static_cast<int>(record.fields.size()) + 1;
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
        continue;
      }
      Skip_Line_End();
      return std::nullopt;
    }
  }

  // The field between the quotes, as a view while it holds no doubled quote.
  std::optional<CsvProblem> Read_Quoted(std::string_view& field, std::deque<std::string>& unquoted, int column) {
    const int first_line = line_;
    const size_t start = ++pos_;
    std::string* copy = nullptr;
    while (true) {
      if (pos_ >= text_.size()) return CsvProblem{kQuoteNotClosed, first_line, column};
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          if (copy == nullptr) copy = &unquoted.emplace_back(text_.substr(start, pos_ - start - 1));
          *copy += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) ++line_;
      if (copy != nullptr) *copy += c;
    }
    field = copy != nullptr ? std::string_view(*copy) : text_.substr(start, pos_ - start - 1);
    if (pos_ < text_.size() && text_[pos_] != separator_ && !Is_Line_End(text_[pos_])) {
      return CsvProblem{kTextAfterQuote, line_, column};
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
    if (text_[pos_++] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  }

  std::string_view text_;
  char separator_;
  size_t pos_ = 0;
  int line_ = 1;
};

bool Is_Header(const CsvRecord& record, const Table& table, const std::vector<int>& columns,
               std::span<const UiStrings> languages) {
  if (record.fields.size() != columns.size()) return false;
  return std::any_of(languages.begin(), languages.end(), [&](const UiStrings& strings) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const int header = table.Columns()[static_cast<size_t>(columns[i])].header;
      if (!text::Equal_Ignoring_Case(text::Trim(record.fields[i]), text::Trim(strings[header]))) return false;
    }
    return true;
  });
}

// Extra fields at the end are tolerated while they are empty, as some programs
// close every line with a separator.
bool Has_Extra_Text(const CsvRecord& record, size_t columns) {
  for (size_t i = columns; i < record.fields.size(); ++i) {
    if (!record.fields[i].empty()) return true;
  }
  return false;
}

void Read_Row(const CsvRecord& record, int row, const std::vector<int>& columns,
              std::span<const std::string> choices, CsvImport& result) {
  Table& table = result.table;
  const size_t count = std::min(columns.size(), record.fields.size());
  for (size_t i = 0; i < count; ++i) {
    const int column = columns[i];
    const std::string_view text = record.fields[i];
    const ColumnDef& def = table.Columns()[static_cast<size_t>(column)];
    if (def.editor == CellEditor::ReadOnlyText) continue;
    if (def.editor != CellEditor::Text && text::Trim(text).empty()) continue;
    if (auto cell = Cell_From_Text(table, row, column, text, choices)) {
      table.At(row, column) = std::move(*cell);
    } else {
      result.problems.push_back({kCellRefused, record.lines[i], static_cast<int>(i) + 1});
    }
  }
}

}  // namespace

std::string Table_Csv(const DaliTables& tables, DaliPage page, const UiStrings& strings) {
  const Table& table = Table_Of(tables, page);
  const std::vector<int> columns = File_Columns(table);
  std::string out(kUtf8Bom);
  std::vector<std::string> fields;
  for (int column : columns) fields.emplace_back(text::Trim(strings[table.Columns()[static_cast<size_t>(column)].header]));
  Append_Line(out, fields, ',');
  const int rows = Rows_To_Write(table, page);
  for (int row = 1; row <= rows; ++row) {
    fields.clear();
    for (int column : columns) fields.push_back(Cell_Text_Out(table, row, column));
    Append_Line(out, fields, ',');
  }
  return out;
}

std::string Delimited_Text(const TextBlock& rows, char separator) {
  std::string out;
  for (const auto& fields : rows) Append_Line(out, fields, separator);
  return out;
}

DelimitedRead Read_Delimited(std::string_view text, char separator) {
  CsvRecords parsed = CsvParser(text, separator).Parse();
  DelimitedRead result;
  result.problem = parsed.problem;
  if (parsed.problem) return result;
  for (const CsvRecord& record : parsed.records) result.rows.emplace_back(record.fields.begin(), record.fields.end());
  return result;
}

std::string Csv_Problem_Message(const CsvProblem& problem, const UiStrings& strings) {
  return Fill_Numbers(strings[problem.text], {problem.line, problem.number});
}

CsvImport Read_Table_Csv(std::string_view bytes, DaliPage page, const DaliTables& current,
                         std::span<const UiStrings> header_languages) {
  CsvImport result{Empty_Rows_Like(Table_Of(current, page), page), 0, {}, false};
  // A refused file hands back empty rows; made again only then, as refusals are rare.
  const auto stop = [&](const CsvProblem& problem) {
    return CsvImport{Empty_Rows_Like(Table_Of(current, page), page), 0, {problem}, true};
  };
  const std::vector<int> columns = File_Columns(result.table);
  std::string decoded;
  const std::string_view text = Decode_Language_Bytes(bytes, decoded);
  CsvRecords parsed = CsvParser(text, Detect_Separator(text)).Parse();
  if (parsed.problem) return stop(*parsed.problem);
  size_t first = 0;
  if (!parsed.records.empty() && Is_Header(parsed.records.front(), result.table, columns, header_languages)) first = 1;
  for (size_t index = first; index < parsed.records.size(); ++index) {
    const CsvRecord& record = parsed.records[index];
    const int row = static_cast<int>(index - first) + 1;
    if (Has_Extra_Text(record, columns.size())) {
      return stop({kTooManyFields, record.lines.front(), static_cast<int>(columns.size())});
    }
    if (!result.table.Has_Row(row)) return stop({kTooManyRows, record.lines.front(), result.table.Row_Count()});
    Read_Row(record, row, columns, current.SelFunct, result);
    result.rows_read = row;
  }
  Keep_File_Rows(Table_Of(current, page), result.table);
  return result;
}

Result<std::string> Read_Csv_File(const std::filesystem::path& path) {
  std::string bytes;
  if (Status read = Read_Regular_File(path, kMaxCsvBytes, bytes); !read) return read;
  return bytes;
}

std::vector<UiStrings> Header_Languages(const std::filesystem::path& language_dir) {
  std::vector<UiStrings> languages(1);
  Init_Lang_Table(languages.front());
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(language_dir, ec)) {
    if (entry.path().extension() == ".lng") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    UiStrings strings;
    Init_Lang_Table(strings);
    if (Read_Lang_File(strings, file)) languages.push_back(std::move(strings));
  }
  return languages;
}

}  // namespace qm::dali
