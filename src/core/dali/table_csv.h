#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/delimited_text.h"
#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"
#include "core/i18n/ui_strings.h"
#include "core/platform/result.h"

namespace qm::dali {

// The window's three tables as CSV files for spreadsheets (RFC 4180). A file holds
// every column but the row numbers, one line per row. Export writes UTF-8 with a
// byte-order mark, "," (or the separator given) between fields and CR LF after every line, a first line of
// the column headers in the current language, then the rows: all 64 devices, and the
// rules or function rules up to the last row that differs from an empty one.
// Import takes "," or ";" (whichever the first line holds more of outside quotes),
// UTF-8 with or without a byte-order mark or else Windows-1252, a first line of the
// headers in any of the languages given or none, and then the rows from row 1. Each
// cell goes through the column's editor rules (Take_Cell_Text); an empty cell keeps
// the value of an empty row, and the device names are taken from the table, whatever
// the file says. Rows the file does not reach are empty.

std::string Table_Csv(const DaliTables& tables, DaliPage page, const UiStrings& strings, char separator = ',');

// The rows Table_Csv writes after the headers.
int Exported_Rows(const DaliTables& tables, DaliPage page);

// The separator the spreadsheets of a language expect: ";" for Italiano and Deutsch (whose
// decimal separator is the comma), "," otherwise.
char Csv_Separator_For(std::string_view language_name);

// One problem of a CSV file: a UI text whose "%d"s are the line, `number` and `row`.
// A cell refused for a character the project files cannot hold also names the
// table's row, the column's header and the character (UI text 3371).
struct CsvProblem {
  int text;
  int line;
  int number;  // the field, counted from 1; for a line that is too long or too many, the table's limit
  int row = 0;
  int header = 0;
  std::optional<char32_t> unheld = std::nullopt;
};

// A malformed delimited text's problem as a problem of a CSV file.
CsvProblem Csv_Problem_Of(const text::DelimitedProblem& problem);

// The message of a problem in the language of `strings`.
std::string Csv_Problem_Message(const CsvProblem& problem, const UiStrings& strings);
std::string Csv_Problem_Message(const text::DelimitedProblem& problem, const UiStrings& strings);

struct CsvImport {
  Table table;                        // the table the file gives, complete
  int rows_read = 0;                  // table rows the file filled
  std::vector<CsvProblem> problems;   // refused cells, and anything that stopped the reading
  bool stopped = false;               // a malformed file: its one problem, and no rows taken
  bool Readable() const { return problems.empty(); }
};

// Reads a CSV file's bytes for the table `page` of `current` (whose device names and
// function choices it uses). A malformed file (a quote left open, text after a
// closing quote, more fields than the table has columns, more rows than it has) gives
// its first structural problem only, and so does a file without even a header line
// (UI text 3356, "the file is empty"); otherwise every refused cell is listed, each
// left as in an empty row.
CsvImport Read_Table_Csv(std::string_view bytes, DaliPage page, const DaliTables& current,
                         std::span<const UiStrings> header_languages);

// The records of a CSV file's bytes, read as an import reads them: UTF-8 with or without its
// byte-order mark, UTF-16 with one, anything else as Windows-1252 (Decode_Language_Bytes); the
// separator as text::Detect_Separator finds it. The records point into `bytes` or `storage`.
text::DelimitedRecords Read_Csv_Records(std::string_view bytes, std::string& storage);

// The bytes of a CSV file to import: a regular file of at most kMaxCsvBytes.
inline constexpr size_t kMaxCsvBytes = 4 * 1024 * 1024;
Result<std::string> Read_Csv_File(const std::filesystem::path& path);

// The languages whose headers an import recognises: the built-in English texts and
// every language of `language_dir` (Language_Names) whose file can be read.
std::vector<UiStrings> Header_Languages(const std::filesystem::path& language_dir);

}  // namespace qm::dali
