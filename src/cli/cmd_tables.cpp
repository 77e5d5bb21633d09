/*
 * Moves one DALI table of a project out to CSV and back in. Both commands start from
 * Project_State, which sets file paths and texts, and Open_Project, which fills the tables. Export
 * renders a page and writes it; Import reads the CSV, takes the project lock, puts the new table
 * into a copy, compares the copy with the original, and writes only if cells differ. After an
 * import the whole project is checked, and that check can change the exit code but not undo the
 * write.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/language_options.h"
#include "cli/read_file.h"
#include "core/app/program_state.h"
#include "core/base/text.h"
#include "core/app/startup.h"
#include "core/app/settings.h"
#include "core/app/workspace.h"
#include "core/platform/own_program.h"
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
#include "core/platform/project_lock.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// kCheckFailed is returned after the import has gone through, so unlike kNotWritten it does not
// mean that the project is unchanged.
enum ExitCode { kWritten = 0, kNotWritten = 1, kWrongArguments = 2, kCheckFailed = 3 };

// Shared by export and import. The three names are those that Page_Named reads and Table_Name
// gives back, so a new table has to be added in all three places.
OptionSyntax Table_Option() {
  return {"--table", "TABLE", "devices, rules or functions", true, {"devices", "rules", "functions"}};
}

// Other text ends up as Devices, so the accepted values in Table_Option are what keeps a misspelt
// name from choosing that table.
dali::DaliPage Page_Named(const std::string& name) {
  if (name == "rules") return dali::DaliPage::Rules;
  if (name == "functions") return dali::DaliPage::Functions;
  return dali::DaliPage::Devices;
}

// The program state the DALI files are read with: the project's file paths, the
// texts of `language` (or of the configurator's own setting) from the workspace
// beside the program.
ProgramState Project_State(const fs::path& project_dir, const std::string& language) {
  // Only the language folder and the root come from beside the program; the DALI files come from
  // project_dir, which may lie elsewhere.
  const WorkspaceFolders workspace = Workspace_Folders(Executable_Folder());
  ProgramState state;
  state.ExeDir = workspace.root;
  state.LanguageDir = workspace.language;
  // The starting value, in place before Read_Setting runs; a language given by the caller bypasses
  // the setting altogether.
  state.LanguageName = "English";
  if (language.empty()) {
    Read_Setting(state);
  } else {
    state.LanguageName = language;
  }
  // Has to follow the choice of LanguageDir and LanguageName above, as it loads the texts from
  // what the state holds.
  Load_Language(state);
  state.DaliAccessFile = project_dir / dali::kDeviceFileName;
  state.Dali2AccessFile = project_dir / dali::kDali2FileName;
  return state;
}

Status Open_Project(const fs::path& project_dir, const ProgramState& state, dali::DaliTables& tables) {
  // The folder is checked first, so a mistyped path is reported as such and not as a DALI file
  // that cannot be opened.
  if (Status project = image::Check_Project_Folder(project_dir); !project) return project;
  return dali::Open_Dali_Tables(tables, state.DaliAccessFile, state.Dali2AccessFile, state.Strings);
}

std::string Table_Name(dali::DaliPage page) {
  if (page == dali::DaliPage::Rules) return "rules";
  return page == dali::DaliPage::Functions ? "functions" : "devices";
}

// The header of a column, for the listing of changes.
std::string Column_Name(const dali::Table& table, int column, const UiStrings& strings) {
  // header is an index into the UI strings, so the column name appears in the language of the
  // strings passed in.
  return strings[table.Columns()[static_cast<size_t>(column)].header];
}

// One cell an import changes, as the table shows it: a check box as Y or N.
struct ShownChange {
  int row;
  std::string column, before, after;
};

std::vector<ShownChange> Shown_Changes(const dali::TableChange& change, const dali::Table& table,
                                       const UiStrings& strings) {
  // A check box holds its value in checked and not in text, so each cell is read by the kind of
  // its column: a ticked box gives "Y", another cell its text.
  const auto value = [&](int column, const dali::Cell& cell) {
    return table.Is_Check_Box(column) ? std::string(cell.checked ? "Y" : "N") : cell.text;
  };
  std::vector<ShownChange> shown;
  for (const dali::CellChange& cell : change.cells) {
    shown.push_back({cell.row, Column_Name(table, cell.column, strings), value(cell.column, cell.before),
                     value(cell.column, cell.after)});
  }
  return shown;
}

// The changed cells go into the document under "changes".
void Attach_Changes(std::vector<ShownChange> changes, Output& out) {
  // The rows are moved into the closure, so it stays valid after this function and its parameter
  // are gone.
  out.Attach([changes = std::move(changes)](json::Writer& document) {
    document.Key("changes").Begin_Array();
    for (const ShownChange& change : changes) {
      document.Begin_Object()
          .Member("row", change.row)
          .Member("column", change.column)
          .Member("before", change.before)
          .Member("after", change.after)
          .End_Object();
    }
    document.End_Array();
  });
}

// The lines of a dry run: each cell that would change, then their number.
void Print_Changes(const std::vector<ShownChange>& changes, Output& out) {
  for (const ShownChange& change : changes) {
    out.Line(text::Printable("row " + text::Whole_Text(change.row) + ", " + change.column + ": \"" + change.before +
                             "\" -> \"" + change.after + "\""));
  }
  out.Line(text::Whole_Text(changes.size()) + " cells would change");
}

// The problems of a CSV file that cannot be read: each on stderr, and in the document.
void Show_Csv_Problems(const dali::CsvImport& imported, const fs::path& file, const UiStrings& strings, Output& out) {
  // Keeps what the document needs with the message already formed, so the attached closure does
  // not refer to the import or the strings.
  struct Shown {
    int line, field;
    std::string text;
  };
  std::vector<Shown> shown;
  for (const dali::CsvProblem& problem : imported.problems) {
    shown.push_back({problem.line, problem.number, dali::Csv_Problem_Message(problem, strings)});
    // The text goes through "%s" because a percent sign in a path or cell would otherwise be read
    // as a format. shown.back() is the problem just added, so stderr and the document carry the
    // same message.
    std::fprintf(stderr, "%s\n", text::Printable(file.string() + ": " + shown.back().text).c_str());
  }
  out.Attach([shown = std::move(shown)](json::Writer& document) {
    document.Key("csv_problems").Begin_Array();
    for (const Shown& problem : shown) {
      document.Begin_Object().Member("line", problem.line).Member("field", problem.field).Member("text", problem.text).End_Object();
    }
    document.End_Array();
  });
}

Status Write_Table_File(const dali::DaliTables& tables, dali::DaliPage page, const ProgramState& state) {
  // Devices have a file of their own, while rules and functions share one. Importing rules
  // therefore writes the functions too, as they were read, which is why Import holds the lock from
  // reading to writing.
  if (page == dali::DaliPage::Devices) {
    return dali::Write_Device_File(tables.devices, state.DaliAccessFile, tables.device_document.get());
  }
  return dali::Write_Dali2_File(tables.functions, tables.rules, state.Dali2AccessFile, tables.dali2_document.get());
}

// The project check after an import: every problem on stderr and in the document;
// kCheckFailed when one is an error.
int Run_Project_Check(const fs::path& project_dir, const UiStrings& strings, Output& out) {
  const check::ProjectCheck checked = check::Check_Project(image::Project_Files_In(project_dir), strings);
  for (const check::Problem& problem : checked.problems) out.Warn(check::Problem_Line(problem));
  out.Attach_Check(checked);
  // Problems that are not errors are shown but leave the code at 0.
  return checked.Has_Errors() ? kCheckFailed : kWritten;
}

int Export(const ParsedArgs& args, Output& out) {
  const fs::path project_dir = args.positionals()[0];
  const std::string output = args.Value_Or("-o", "");
  if (const Status beside = Output_Beside_Document(out.json(), output, "table"); !beside) {
    return out.Fail(kWrongArguments, beside.message());
  }
  std::string language;  // none: the configurator's setting
  if (args.Has("--language")) {
    const std::filesystem::path language_dir = Workspace_Folders(Executable_Folder()).language;
    // The name is looked up among the listed languages before it is used, and the listed spelling
    // is what goes on. An unknown name is a wrong argument (2), a listed language that cannot be
    // loaded a failure (1).
    const Result<std::string> listed = Listed_Language(language_dir, args.Value_Or("--language", ""));
    if (!listed) return out.Fail(kWrongArguments, listed.message());
    language = *listed;
  }
  const ProgramState state = Project_State(project_dir, language);
  // A name that differs after loading shows that the requested language was not taken. Without
  // --language there is nothing to hold it against, so the export goes on with whichever language
  // was loaded.
  if (!language.empty() && state.LanguageName != language) {
    return out.Fail(kNotWritten, "the language file " + Language_File_Path(state.LanguageDir, language).string() +
                                     " cannot be read");
  }
  dali::DaliTables tables;
  if (const Status opened = Open_Project(project_dir, state, tables); !opened) {
    return out.Fail(kNotWritten, opened.message());
  }
  const dali::DaliPage page = Page_Named(args.Value_Or("--table", ""));
  const std::string delimiter = args.Value_Or("--delimiter", ",");
  // Only the first character counts, which suits the one-character values that the syntax lists.
  const std::string csv = dali::Table_Csv(tables, page, state.Strings, delimiter[0]);
  if (const Status written = Write_Output(output, csv); !written) {
    return out.Fail(kNotWritten, written.message());
  }
  if (!out.json()) return kWritten;
  json::Writer document = out.Result(kWritten);
  document.Member("table", Table_Name(page));
  Write_File_Member(document, output, csv.size());
  // The language is reported from the state, so it names the one really used when --language was
  // left out.
  document.Member("rows", dali::Exported_Rows(tables, page)).Member("language", state.LanguageName).Member("delimiter", delimiter);
  return out.Write(document, kWritten);
}

int Import(const ParsedArgs& args, Output& out) {
  const fs::path project_dir = args.positionals()[0];
  const fs::path file = args.positionals()[1];
  const dali::DaliPage page = Page_Named(args.Value_Or("--table", ""));
  // Import uses English for its messages whatever the configurator's setting; the CSV headers are
  // matched separately through Header_Languages.
  const ProgramState state = Project_State(project_dir, "English");
  // Read before the project is locked: a pipe that is slow to deliver holds up no other writer.
  const Result<std::string> bytes =
      file == "-" ? Read_Standard_Input(dali::kMaxCsvBytes) : dali::Read_Csv_File(file);
  if (!bytes) return out.Fail(kNotWritten, bytes.message());
  // Held from the read of the tables to their write, so that imports of two tables at once keep both.
  ProjectLock lock;
  std::error_code ec;
  // A dry run takes no lock because it writes nothing. A path that is no folder skips the lock
  // too, and Open_Project below then gives the proper message.
  if (!args.Has("--dry-run") && fs::is_directory(project_dir, ec)) {
    Result<ProjectLock> locked = Lock_Project(project_dir, "quillmere-cli import");
    if (!locked) return out.Fail(kNotWritten, locked.message());
    lock = std::move(*locked);
  }
  dali::DaliTables tables;
  if (const Status opened = Open_Project(project_dir, state, tables); !opened) {
    return out.Fail(kNotWritten, opened.message());
  }

  // The DALI-2 file is written whole: rows it holds beyond the tables would be lost.
  if (page != dali::DaliPage::Devices) {
    // Asked for rules and functions alike, since importing one writes both. The devices go to
    // another file and need no such check.
    dali::CheckProblems lost;
    dali::Check_Capacity(tables, state.Strings, lost);
    if (!lost.empty()) return out.Fail(kNotWritten, lost.front().message + "; nothing written");
  }

  const dali::CsvImport imported = dali::Read_Table_Csv(*bytes, page, tables, dali::Header_Languages(state.LanguageDir));
  // One unreadable cell refuses the whole file, and the problems are attached before Fail ends the
  // command.
  if (!imported.Readable()) {
    Show_Csv_Problems(imported, file, state.Strings, out);
    return out.Fail(kNotWritten, "nothing written");
  }
  // The original tables stay untouched, because the comparison below needs both states.
  dali::DaliTables after = tables;
  dali::Table_Of(after, page) = imported.table;
  // Rows from the first empty Dev/Sen or Function on would not be saved.
  dali::CheckProblems gap;
  // Runs on the copy, as the gap would come from the imported rows. For example, with row 3 empty
  // and row 4 filled, row 4 would be lost on saving, so the import is refused.
  dali::Check_Table_Gap(after, page, state.Strings, gap);
  if (!gap.empty()) return out.Fail(kNotWritten, gap.front().message + "; nothing written");
  const dali::TableChange change = dali::Differences(tables, after);
  const bool dry_run = args.Has("--dry-run");
  std::vector<ShownChange> changes = Shown_Changes(change, imported.table, state.Strings);
  int code = kWritten;
  if (dry_run) {
    Print_Changes(changes, out);
  } else {
    // An import that changes no cell leaves the file alone, yet the project check below still runs
    // and can return kCheckFailed.
    if (!change.Empty()) {
      if (const Status written = Write_Table_File(after, page, state); !written) {
        return out.Fail(kNotWritten, written.message());
      }
    }
    // Released as soon as the write is over, so other writers do not wait for the check and the
    // output.
    lock.Release();
    out.Line(text::Whole_Text(imported.rows_read) + " rows read, " + text::Whole_Text(change.cells.size()) +
             " cells changed");
    // The check reads the project files again by path, so it has to come after the write to judge
    // the new content.
    code = Run_Project_Check(project_dir, state.Strings, out);
  }
  // Attached for dry runs and real imports alike, before the document is made; the code in that
  // document is the one returned.
  Attach_Changes(std::move(changes), out);
  if (!out.json()) return code;
  json::Writer document = out.Result(code);
  document.Member("table", Table_Name(page))
      .Member("file", file.string())
      .Member("rows", imported.rows_read)
      .Member("cells_changed", change.cells.size())
      .Member("dry_run", dry_run);
  return out.Write(document, code);
}

const CommandSyntax& Export_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli export",
      .positionals = {"PROJECT_DIR"},
      .required_positionals = 1,
      .description =
          "Writes one table of the project's DALI files as CSV (UTF-8 with a byte-order mark,\n"
          "fields split by --delimiter, CR LF line ends): the column headers, then every device, or the\n"
          "rules or function rules up to the last one in use. Without -o the file goes to\n"
          "standard output; with --json it needs -o FILE, as the document takes standard output.",
      .options = {Table_Option(),
                  Output_File_Option("table"),
                  {"--delimiter",
                   "C",
                   "the field separator: , (default), ; as Italian and German\n"
                   "spreadsheets expect, or |",
                   false,
                   {",", ";", "|"}},
                  {"--language", "NAME",
                   "headers in NAME, English or a language of LANGUAGE beside the program\n"
                   "(default: the configurator's language in Quillmere.xml, else English)"},
                  Json_Option()},
      .exit_codes = {{kWritten, "written"},
                     {kNotWritten, "project, language file or output failed"},
                     {kWrongArguments, "wrong arguments, an unknown language, or --json without -o FILE"}}};
  return syntax;
}

}  // namespace

const Command kExportCommand = {
    "export",
    "write one DALI table of a project as CSV",
    Export_Syntax,
    Export,
};

namespace {

// In a second unnamed namespace because kExportCommand above must lie outside one to be visible to
// other source files.
const CommandSyntax& Import_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli import",
      .positionals = {"PROJECT_DIR", "FILE"},
      .required_positionals = 2,
      .description =
          "Replaces one table of the project with the rows of a CSV file (\",\", \";\" or \"|\",\n"
          "UTF-8 or Windows-1252, headers in any shipped language or none) and writes the\n"
          "DALI file that holds it, replacing it whole, only when every cell of the file\n"
          "reads; otherwise each problem is listed with its line and column and nothing is\n"
          "written. Then the whole project is checked as quillmere-cli check does.\n"
          "FILE - reads the CSV from standard input (at most 4 MiB, as a file).",
      .options = {Table_Option(),
                  {"--dry-run", "", "list the cells that would change and write nothing"},
                  Json_Option()},
      .exit_codes = {{kWritten, "written (or nothing to do)"},
                     {kNotWritten, "not written, or the output cannot be written"},
                     {kWrongArguments, "wrong arguments"},
                     {kCheckFailed, "written but the project check failed"}}};
  return syntax;
}

}  // namespace

const Command kImportCommand = {
    "import",
    "replace one DALI table of a project with a CSV file",
    Import_Syntax,
    Import,
};

}  // namespace qm::cli
