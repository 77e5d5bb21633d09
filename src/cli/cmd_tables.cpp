#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/read_file.h"
#include "core/app/program_state.h"
#include "core/base/text.h"
#include "core/app/startup.h"
#include "core/app/settings.h"
#include "core/base/number_text.h"
#include "core/dali/dali_access.h"
#include "core/vocabulary/dali_schema.h"
#include "core/check/project_check.h"
#include "core/image/compile.h"
#include "core/dali/dali_files.h"
#include "core/dali/table_changes.h"
#include "core/dali/table_consistency.h"
#include "core/dali/table_csv.h"
#include "core/i18n/language_file.h"
#include "core/platform/own_program.h"
#include "core/platform/project_lock.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

enum ExitCode { kWritten = 0, kNotWritten = 1, kWrongArguments = 2, kCheckFailed = 3 };

OptionSyntax Table_Option() {
  return {"--table", "TABLE", "devices, rules or functions", true, {"devices", "rules", "functions"}};
}

dali::DaliPage Page_Named(const std::string& name) {
  if (name == "rules") return dali::DaliPage::Rules;
  if (name == "functions") return dali::DaliPage::Functions;
  return dali::DaliPage::Devices;
}

// The program state the DALI files are read with: the project's file paths, the
// texts of `language` (or of the configurator's own setting) from the workspace
// beside the program.
ProgramState Project_State(const fs::path& project_dir, const std::string& language) {
  ProgramState state;
  state.ExeDir = Executable_Folder();
  state.LanguageDir = state.ExeDir / "LANGUAGE";
  state.LanguageName = "English";
  if (language.empty()) {
    Read_Setting(state);
  } else {
    state.LanguageName = language;
  }
  Load_Language(state);
  state.DaliAccessFile = project_dir / dali::kDeviceFileName;
  state.Dali2AccessFile = project_dir / dali::kDali2FileName;
  return state;
}

Status Open_Project(const fs::path& project_dir, const ProgramState& state, dali::DaliTables& tables) {
  if (Status project = image::Check_Project_Folder(project_dir); !project) return project;
  return dali::Open_Dali_Tables(tables, state.DaliAccessFile, state.Dali2AccessFile, state.Strings);
}

// The header of a column, for the listing of changes.
std::string Column_Name(const dali::Table& table, int column, const UiStrings& strings) {
  return strings[table.Columns()[static_cast<size_t>(column)].header];
}

void Print_Changes(const dali::TableChange& change, const dali::Table& table, const UiStrings& strings) {
  for (const dali::CellChange& cell : change.cells) {
    const bool box = table.Is_Check_Box(cell.column);
    const std::string before = box ? (cell.before.checked ? "Y" : "N") : text::Printable(cell.before.text);
    const std::string after = box ? (cell.after.checked ? "Y" : "N") : text::Printable(cell.after.text);
    std::printf("row %s, %s: \"%s\" -> \"%s\"\n", text::Whole_Text(cell.row).c_str(),
                text::Printable(Column_Name(table, cell.column, strings)).c_str(), before.c_str(), after.c_str());
  }
  std::printf("%s cells would change\n", text::Whole_Text(change.cells.size()).c_str());
}

Status Write_Table_File(const dali::DaliTables& tables, dali::DaliPage page, const ProgramState& state) {
  if (page == dali::DaliPage::Devices) {
    return dali::Write_Device_File(tables.devices, state.DaliAccessFile, tables.device_document.get());
  }
  return dali::Write_Dali2_File(tables.functions, tables.rules, state.Dali2AccessFile, tables.dali2_document.get());
}

// The project check after an import: every problem on stderr; kCheckFailed when one is an error.
int Run_Project_Check(const fs::path& project_dir, const UiStrings& strings, Output& out) {
  const check::ProjectCheck checked = check::Check_Project(image::Project_Files_In(project_dir), strings);
  for (const check::Problem& problem : checked.problems) out.Warn(check::Problem_Line(problem));
  return checked.Has_Errors() ? kCheckFailed : kWritten;
}

int Export(const ParsedArgs& args, Output& out) {
  const fs::path project_dir = args.positionals()[0];
  const ProgramState state = Project_State(project_dir, args.Value_Or("--language", ""));
  dali::DaliTables tables;
  if (const Status opened = Open_Project(project_dir, state, tables); !opened) {
    return out.Fail(kNotWritten, opened.message());
  }
  const std::string csv = dali::Table_Csv(tables, Page_Named(args.Value_Or("--table", "")), state.Strings,
                                          args.Value_Or("--delimiter", ",")[0]);
  if (const Status written = Write_Output(args.Value_Or("-o", ""), csv); !written) {
    return out.Fail(kNotWritten, written.message());
  }
  return kWritten;
}

int Import(const ParsedArgs& args, Output& out) {
  const fs::path project_dir = args.positionals()[0];
  const fs::path file = args.positionals()[1];
  const dali::DaliPage page = Page_Named(args.Value_Or("--table", ""));
  const ProgramState state = Project_State(project_dir, "English");
  // Held from the read of the tables to their write, so that imports of two tables at once keep both.
  ProjectLock lock;
  std::error_code ec;
  if (!args.Has("--dry-run") && fs::is_directory(project_dir, ec)) {
    if (const Status locked = Lock_Project(project_dir, "quillmere-cli import", lock); !locked) {
      return out.Fail(kNotWritten, locked.message());
    }
  }
  dali::DaliTables tables;
  if (const Status opened = Open_Project(project_dir, state, tables); !opened) {
    return out.Fail(kNotWritten, opened.message());
  }

  // The DALI-2 file is written whole: rows it holds beyond the tables would be lost.
  if (page != dali::DaliPage::Devices) {
    dali::CheckProblems lost;
    dali::Check_Capacity(tables, state.Strings, lost);
    if (!lost.empty()) return out.Fail(kNotWritten, lost.front().message + "; nothing written");
  }

  const Result<std::string> bytes =
      file == "-" ? Read_Standard_Input(dali::kMaxCsvBytes) : dali::Read_Csv_File(file);
  if (!bytes) return out.Fail(kNotWritten, bytes.message());
  const dali::CsvImport imported = dali::Read_Table_Csv(*bytes, page, tables, dali::Header_Languages(state.LanguageDir));
  if (!imported.Readable()) {
    for (const dali::CsvProblem& problem : imported.problems) {
      std::fprintf(stderr, "%s\n", text::Printable(file.string() + ": " + dali::Csv_Problem_Message(problem, state.Strings)).c_str());
    }
    return out.Fail(kNotWritten, "nothing written");
  }
  dali::DaliTables after = tables;
  dali::Table_Of(after, page) = imported.table;
  // Rows from the first empty Dev/Sen or Function on would not be saved.
  dali::CheckProblems gap;
  dali::Check_Table_Gap(after, page, state.Strings, gap);
  if (!gap.empty()) return out.Fail(kNotWritten, gap.front().message + "; nothing written");
  const dali::TableChange change = dali::Differences(tables, after);
  if (args.Has("--dry-run")) {
    Print_Changes(change, imported.table, state.Strings);
    return kWritten;
  }
  if (!change.Empty()) {
    if (const Status written = Write_Table_File(after, page, state); !written) {
      return out.Fail(kNotWritten, written.message());
    }
  }
  lock.Release();
  std::printf("%s rows read, %s cells changed\n", text::Whole_Text(imported.rows_read).c_str(),
              text::Whole_Text(change.cells.size()).c_str());
  return Run_Project_Check(project_dir, state.Strings, out);
}

}  // namespace

const Command kExportCommand = {
    "export",
    "write one DALI table of a project as CSV",
    {.program = "quillmere-cli export",
     .positionals = {"PROJECT_DIR"},
     .required_positionals = 1,
     .description = "Writes one table of the project's DALI files as CSV (UTF-8 with a byte-order mark,\n"
                    "fields split by --delimiter, CR LF line ends): the column headers, then every device, or the\n"
                    "rules or function rules up to the last one in use. Without -o the file goes to\n"
                    "standard output.",
     .options = {Table_Option(),
                 Output_File_Option("table"),
                 {"--delimiter", "C", "the field separator: , (default), ; as Italian and German\n"
                  "spreadsheets expect, or |", false, {",", ";", "|"}},
                 {"--language", "NAME",
                  "headers in LANGUAGE/NAME.lng beside the program (default: the\n"
                  "configurator's language in Quillmere.xml, else English)"}},
     .exit_codes = {{kWritten, "written"}, {kNotWritten, "project or output failed"}, {kWrongArguments, "wrong arguments"}}},
    Export,
};

const Command kImportCommand = {
    "import",
    "replace one DALI table of a project with a CSV file",
    {.program = "quillmere-cli import",
     .positionals = {"PROJECT_DIR", "FILE"},
     .required_positionals = 2,
     .description = "Replaces one table of the project with the rows of a CSV file (\",\" or \";\",\n"
                    "UTF-8 or Windows-1252, headers in any shipped language or none) and writes the\n"
                    "DALI file that holds it, replacing it whole, only when every cell of the file\n"
                    "reads; otherwise each problem is listed with its line and column and nothing is\n"
                    "written. Then the whole project is checked as quillmere-cli check does.\n"
                    "FILE - reads the CSV from standard input (at most 4 MiB, as a file).",
     .options = {Table_Option(), {"--dry-run", "", "list the cells that would change and write nothing"}},
     .exit_codes = {{kWritten, "written (or nothing to do)"},
                    {kNotWritten, "not written, or the output cannot be written"},
                    {kWrongArguments, "wrong arguments"},
                    {kCheckFailed, "written but the project check failed"}}},
    Import,
};

}  // namespace qm::cli
