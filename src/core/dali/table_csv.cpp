/*
 * Turns one of the window's tables into CSV text and reads such text back. Export and import share
 * File_Columns, which ties field positions to table columns, and Empty_Rows_Like, whose reset rows
 * tell an export where to stop and give an import its starting table. An import decodes the bytes,
 * picks the separator and then handles the records one by one as the parser delivers them: the
 * first may be a header, the others go to Read_Row in order. The current tables are only read; the
 * caller gets a new table in a CsvImport, together with the problems found.
 */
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

// UI texts of the problems.
constexpr int kQuoteNotClosed = 3050;
constexpr int kTextAfterQuote = 3051;
constexpr int kTooManyFields = 3052;
constexpr int kTooManyRows = 3053;
constexpr int kEmptyFile = 3356;
constexpr int kCellRefused = 3054;
constexpr int kCharacterNotHeld = 3371;

// The columns a file holds: all but the row numbers.
std::vector<int> File_Columns(const Table& table) {
  // A column's place in this list is its field's place in a record. Table_Csv, Is_Header and
  // Read_Row all rely on that, so a change of order here changes the file format in both
  // directions.
  std::vector<int> columns;
  for (int column = 0; column < table.Column_Count(); ++column) {
    if (table.Columns()[static_cast<size_t>(column)].editor != CellEditor::RowNumber) columns.push_back(column);
  }
  return columns;
}

// The rule and function tables' reset sets every state of every cell, so their empty rows
// start from a new table; the device table keeps its names, so it is copied.
Table Empty_Rows_Like(const Table& table, DaliPage page) {
  Table empty = page == DaliPage::Devices ? table : Table(table.Columns(), table.Row_Count());
  Reset_Rows(page, empty);
  return empty;
}

// Compares with a reset row rather than with blank text, so a value that the reset itself puts in
// a cell does not make the row count as filled.
bool Row_Is_Empty(const Table& table, const Table& empty, int row) {
  for (int column = 0; column < table.Column_Count(); ++column) {
    const Cell& cell = table.At(row, column);
    const Cell& blank = empty.At(row, column);
    if (cell.text != blank.text || cell.checked != blank.checked) return false;
  }
  return true;
}

// Extra fields at the end are tolerated while they are empty, as some programs
// close every line with a separator.
bool Has_Extra_Text(const text::DelimitedRecord& record, size_t columns) {
  for (size_t i = columns; i < record.fields.size(); ++i) {
    if (!record.fields[i].empty()) return true;
  }
  return false;
}

bool Is_Header(const text::DelimitedRecord& record, const Table& table, const std::vector<int>& columns,
               std::span<const UiStrings> languages) {
  // The length test has to come first: the loop below reads one field for each column without
  // looking at the size again.
  if (record.fields.size() < columns.size() || Has_Extra_Text(record, columns.size())) return false;
  // All the headers must match in one and the same language. A first line that mixes two
  // languages, or has one header reworded, is read as table row 1.
  return std::any_of(languages.begin(), languages.end(), [&](const UiStrings& strings) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const int header = table.Columns()[static_cast<size_t>(columns[i])].header;
      if (!text::Equal_Ignoring_Case(text::Trim(record.fields[i]), text::Trim(strings[header]))) return false;
    }
    return true;
  });
}

void Read_Row(const text::DelimitedRecord& record, int row, const std::vector<int>& columns,
              std::span<const std::string> choices, CsvImport& result) {
  Table& table = result.table;
  // A short record is accepted: with 3 fields for 8 columns, the last 5 cells stay as the reset
  // left them.
  const size_t count = std::min(columns.size(), record.fields.size());
  for (size_t i = 0; i < count; ++i) {
    const int column = columns[i];
    const std::string_view text = record.fields[i];
    const ColumnDef& def = table.Columns()[static_cast<size_t>(column)];
    // Passed over without a problem, even when the field differs from the cell.
    if (def.editor == CellEditor::ReadOnlyText) continue;
    // In a text column a blank field still goes through Take_Cell_Text like any other.
    if (def.editor != CellEditor::Text && text::Trim(text).empty()) continue;
    if (!Take_Cell_Text(table, row, column, text, choices)) {
      // The line is looked up per field, since a quoted field can contain line breaks and the
      // fields after it then stand on a later line. Fields are counted from 1, so i = 2 is
      // reported as field 3.
      const int field = static_cast<int>(i) + 1;
      if (const auto unheld = text::First_Unheld_Character(text)) {
        result.problems.push_back({kCharacterNotHeld, record.lines[i], field, row, def.header, unheld});
      } else {
        result.problems.push_back({kCellRefused, record.lines[i], field});
      }
    }
  }
}

// A CSV file's bytes as an import reads them (see Read_Csv_Records) and their separator.
struct CsvText {
  std::string_view text;
  char separator;
};
// The returned view can point into `storage`, so the caller has to keep that string alive and
// unchanged for as long as it uses the text.
CsvText Csv_Text_Of(std::string_view bytes, std::string& storage) {
  const std::string_view text = Decode_Language_Bytes(bytes, storage);
  return {text, text::Detect_Separator(text)};
}

}  // namespace

int Exported_Rows(const DaliTables& tables, DaliPage page) {
  const Table& table = Table_Of(tables, page);
  if (page == DaliPage::Devices) return table.Row_Count();
  const Table empty = Empty_Rows_Like(table, page);
  // Counting down from the end keeps an empty row between filled ones, so the rows after it keep
  // their numbers. With rows 1 and 4 filled the result is 4; with none filled it is 0 and the
  // export has just the headers.
  int last = table.Row_Count();
  while (last > 0 && Row_Is_Empty(table, empty, last)) --last;
  return last;
}

std::string Table_Csv(const DaliTables& tables, DaliPage page, const UiStrings& strings, char separator) {
  const Table& table = Table_Of(tables, page);
  const std::vector<int> columns = File_Columns(table);
  std::string out(kUtf8Bom);
  std::vector<std::string> fields;
  for (int column : columns) fields.emplace_back(text::Trim(strings[table.Columns()[static_cast<size_t>(column)].header]));
  text::Append_Delimited_Line(out, fields, separator);
  const int rows = Exported_Rows(tables, page);
  for (int row = 1; row <= rows; ++row) {
    fields.clear();
    for (int column : columns) fields.push_back(Cell_Text_Out(table, row, column));
    text::Append_Delimited_Line(out, fields, separator);
  }
  return out;
}

char Csv_Separator_For(std::string_view language_name) {
  return language_name == "Italiano" || language_name == "Deutsch" ? ';' : ',';

}

CsvProblem Csv_Problem_Of(const text::DelimitedProblem& problem) {
  const int message = problem.kind == text::DelimitedProblem::Kind::QuoteNotClosed ? kQuoteNotClosed : kTextAfterQuote;
  return {message, problem.line, problem.field};
}

std::string Csv_Problem_Message(const CsvProblem& problem, const UiStrings& strings) {
  // The numbers go in first, so the header and the character's name, added below, are not searched
  // for number places.
  const std::string numbered = Fill_Numbers(strings[problem.text], {problem.line, problem.number, problem.row});
  if (!problem.unheld) return numbered;
  return Fill_Texts(numbered, {strings[problem.header], text::Character_Name(*problem.unheld)});
}

std::string Csv_Problem_Message(const text::DelimitedProblem& problem, const UiStrings& strings) {
  return Csv_Problem_Message(Csv_Problem_Of(problem), strings);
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
  const CsvText csv = Csv_Text_Of(bytes, decoded);
  // The records are taken one at a time. A malformed record anywhere is the one problem,
  // before any of the rows': after a row that stops the reading the rest is only parsed.
  std::deque<std::string> unquoted;
  std::optional<CsvProblem> stopping_row;
  int records = 0;
  bool header = false;
  const std::optional<text::DelimitedProblem> malformed = text::For_Each_Delimited_Record(
      csv.text, csv.separator, unquoted, [&](const text::DelimitedRecord& record) {
        if (stopping_row) return;
        // The count goes up for every record that gets this far, but the header test runs for the
        // first one alone.
        if (records++ == 0 && Is_Header(record, result.table, columns, header_languages)) {
          header = true;
          return;
        }
        // With a header, the second record finds records = 2 and fills row 1; without one, the
        // first record finds records = 1 and fills row 1.
        const int row = header ? records - 1 : records;
        if (Has_Extra_Text(record, columns.size())) {
          stopping_row = CsvProblem{kTooManyFields, record.lines.front(), static_cast<int>(columns.size())};
        } else if (!result.table.Has_Row(row)) {
          stopping_row = CsvProblem{kTooManyRows, record.lines.front(), result.table.Row_Count()};
        } else {
          Read_Row(record, row, columns, current.SelFunct, result);
          // Rows arrive in order from 1, so the last number stored is also the count. A row with
          // refused cells counts too.
          result.rows_read = row;
        }
      });
  // This test must stay ahead of the next two: a quote left open in the first record can leave
  // `records` at 0, and the file is then malformed, not empty.
  if (malformed) return stop(Csv_Problem_Of(*malformed));
  // Not even a header: nothing says the table is meant to be emptied.
  if (records == 0) return stop({kEmptyFile, 1, 0});
  if (stopping_row) return stop(*stopping_row);
  Keep_File_Rows(Table_Of(current, page), result.table);
  return result;
}

text::DelimitedRecords Read_Csv_Records(std::string_view bytes, std::string& storage) {
  const CsvText csv = Csv_Text_Of(bytes, storage);
  return text::Read_Delimited_Records(csv.text, csv.separator);
}

Result<std::string> Read_Csv_File(const std::filesystem::path& path) { return Read_Regular_File(path, kMaxCsvBytes); }

std::vector<UiStrings> Header_Languages(const std::filesystem::path& language_dir) {
  std::vector<UiStrings> languages{Built_In_Strings()};
  for (const std::string& name : Language_Names(language_dir)) {
    // A fresh copy for each language, so that no text of one language is left over in the next.
    UiStrings strings = Built_In_Strings();
    if (Read_Lang_File(strings, Language_File_Path(language_dir, name))) languages.push_back(std::move(strings));
  }
  return languages;
}

}  // namespace qm::dali
