#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "core/app/program_state.h"
#include "core/app/startup.h"
#include "core/dali/dali_access.h"
#include "core/app/settings.h"
#include "core/dali/dali_checks.h"
#include "core/dali/dali_files.h"
#include "core/dali/table_changes.h"
#include "core/dali/table_csv.h"
#include "core/i18n/language_file.h"
#include "core/platform/atomic_file.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExportHelp =
    "usage: quillmere-cli export PROJECT_DIR --table devices|rules|functions [-o FILE] [--language NAME]\n"
    "\n"
    "Writes one table of the project's DALI files as CSV (UTF-8 with a byte-order mark,\n"
    "comma-separated, CR LF line ends): the column headers, then every device, or the\n"
    "rules or function rules up to the last one in use. Without -o the file goes to\n"
    "standard output.\n"
    "\n"
    "  --language NAME  headers in LANGUAGE/NAME.lng beside the program (default: the\n"
    "                   configurator's language in Quillmere.xml, else English)\n"
    "\n"
    "exit status: 0 written, 1 project or output failed, 2 wrong arguments\n";

constexpr const char* kImportHelp =
    "usage: quillmere-cli import PROJECT_DIR --table devices|rules|functions FILE [--dry-run]\n"
    "\n"
    "Replaces one table of the project with the rows of a CSV file (\",\" or \";\",\n"
    "UTF-8 or Windows-1252, headers in any shipped language or none) and writes the\n"
    "DALI file that holds it, replacing it whole, only when every cell of the file\n"
    "reads; otherwise each problem is listed with its line and column and nothing is\n"
    "written. Then the project is checked as OK in the DALI Access window checks it.\n"
    "\n"
    "  --dry-run  list the cells that would change and write nothing\n"
    "\n"
    "exit status: 0 written (or nothing to do), 1 not written, 2 wrong arguments,\n"
    "3 written but the project check failed\n";

struct TableArgs {
  fs::path project_dir;
  dali::DaliPage page = dali::DaliPage::Devices;
  fs::path file;       // -o FILE of export, FILE of import
  std::string language;
  bool dry_run = false;
};

std::optional<dali::DaliPage> Page_Named(const std::string& name) {
  if (name == "devices") return dali::DaliPage::Devices;
  if (name == "rules") return dali::DaliPage::Rules;
  if (name == "functions") return dali::DaliPage::Functions;
  return std::nullopt;
}

// The options both commands share; `importing` takes FILE and --dry-run, the export
// -o and --language. False after printing the reason on stderr.
bool Parse_Table_Args(const char* command, const Args& args, bool importing, TableArgs& out) {
  std::vector<std::string> positional;
  bool has_table = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value = arg == "--table" || (!importing && (arg == "-o" || arg == "--language"));
    if (takes_value) {
      if (i + 1 == args.size()) {
        std::fprintf(stderr, "quillmere-cli %s: %s needs a value\n", command, arg.c_str());
        return false;
      }
      const std::string& value = args[++i];
      if (arg == "--table") {
        const auto page = Page_Named(value);
        if (!page) {
          std::fprintf(stderr, "quillmere-cli %s: --table takes devices, rules or functions\n", command);
          return false;
        }
        out.page = *page;
        has_table = true;
      } else if (arg == "-o") {
        out.file = value;
      } else {
        out.language = value;
      }
    } else if (importing && arg == "--dry-run") {
      out.dry_run = true;
    } else if (arg.starts_with("-")) {
      std::fprintf(stderr, "quillmere-cli %s: unknown argument '%s' (see --help)\n", command, arg.c_str());
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  const size_t expected = importing ? 2 : 1;
  if (!has_table || positional.size() != expected) {
    std::fprintf(stderr, "quillmere-cli %s: expected PROJECT_DIR%s and --table (see --help)\n", command,
                 importing ? ", FILE" : "");
    return false;
  }
  out.project_dir = positional[0];
  if (importing) out.file = positional[1];
  return true;
}

int Fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "quillmere-cli %s: %s\n", command, message.c_str());
  return 1;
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
  state.DaliAccessFile = project_dir / "DALI_Access.xml";
  state.Dali2AccessFile = project_dir / "DALI2_Access.xml";
  return state;
}

bool Open_Project(const char* command, const TableArgs& args, const ProgramState& state, dali::DaliTables& tables,
                  int& exit_code) {
  std::error_code ec;
  if (!fs::is_directory(args.project_dir, ec)) {
    exit_code = Fail(command, "no project folder " + args.project_dir.string());
    return false;
  }
  if (const Status opened = dali::Open_Dali_Tables(tables, state.DaliAccessFile, state.Dali2AccessFile, state.Strings); !opened) {
    exit_code = Fail(command, opened.message());
    return false;
  }
  return true;
}

// The header of a column, for the listing of changes.
std::string Column_Name(const dali::Table& table, int column, const UiStrings& strings) {
  return strings[table.Columns()[static_cast<size_t>(column)].header];
}

void Print_Changes(const dali::TableChange& change, const dali::Table& table, const UiStrings& strings) {
  for (const dali::CellChange& cell : change.cells) {
    const bool box = table.Is_Check_Box(cell.column);
    const std::string before = box ? (cell.before.checked ? "Y" : "N") : cell.before.text;
    const std::string after = box ? (cell.after.checked ? "Y" : "N") : cell.after.text;
    std::printf("row %d, %s: \"%s\" -> \"%s\"\n", cell.row, Column_Name(table, cell.column, strings).c_str(),
                before.c_str(), after.c_str());
  }
  std::printf("%zu cells would change\n", change.cells.size());
}

// Rows after the first empty key cell are not saved (the DALI-2 file ends each list
// there), so an import that puts rows there would lose them.
std::optional<int> First_Unsaved_Row(const dali::Table& table, dali::DaliPage page) {
  if (page == dali::DaliPage::Devices) return std::nullopt;
  const int key = page == dali::DaliPage::Rules ? static_cast<int>(dali::kRuleDevSen) : dali::kFunFunction;
  const int in_use = dali::Rows_In_Use(table, key);
  for (int row = in_use + 2; row <= table.Row_Count(); ++row) {
    for (int column = 1; column < table.Column_Count(); ++column) {
      if (!table.Text(row, column).empty()) return row;
    }
  }
  return std::nullopt;
}

Status Write_Table_File(const dali::DaliTables& tables, dali::DaliPage page, const ProgramState& state) {
  if (page == dali::DaliPage::Devices) return dali::Write_Device_File(tables.devices, state.DaliAccessFile);
  return dali::Write_Dali2_File(tables.functions, tables.rules, state.Dali2AccessFile);
}

// The project check after an import: the checks of OK in the DALI Access window.
int Run_Project_Check(const dali::DaliTables& tables, const ProgramState& state) {
  const auto failure = dali::Controllo_dati(tables, state.Strings);
  if (!failure) return 0;
  std::fprintf(stderr, "quillmere-cli import: check: %s\n", failure->message.c_str());
  return 3;
}

}  // namespace

int Cmd_Export(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kExportHelp, stdout);
    return 0;
  }
  TableArgs options;
  if (!Parse_Table_Args("export", args, false, options)) return 2;
  const ProgramState state = Project_State(options.project_dir, options.language);
  dali::DaliTables tables;
  int exit_code = 0;
  if (!Open_Project("export", options, state, tables, exit_code)) return exit_code;
  const std::string csv = dali::Table_Csv(tables, options.page, state.Strings);
  if (!options.file.empty()) {
    if (const Status written = Write_File_Atomically(options.file, csv); !written) {
      return Fail("export", written.message());
    }
    return 0;
  }
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
    return Fail("export", "cannot write the output");
  }
  return 0;
}

int Cmd_Import(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kImportHelp, stdout);
    return 0;
  }
  TableArgs options;
  if (!Parse_Table_Args("import", args, true, options)) return 2;
  const ProgramState state = Project_State(options.project_dir, "English");
  dali::DaliTables tables;
  int exit_code = 0;
  if (!Open_Project("import", options, state, tables, exit_code)) return exit_code;

  const Result<std::string> bytes = dali::Read_Csv_File(options.file);
  if (!bytes) return Fail("import", bytes.message());
  const dali::CsvImport imported =
      dali::Read_Table_Csv(*bytes, options.page, tables, dali::Header_Languages(state.LanguageDir));
  if (!imported.Readable()) {
    for (const dali::CsvProblem& problem : imported.problems) {
      std::fprintf(stderr, "%s: %s\n", options.file.c_str(), dali::Csv_Problem_Message(problem, state.Strings).c_str());
    }
    return Fail("import", "nothing written");
  }
  if (const auto row = First_Unsaved_Row(imported.table, options.page)) {
    return Fail("import", "row " + std::to_string(*row) +
                              " follows an empty row and would not be saved; nothing written");
  }

  dali::DaliTables after = tables;
  dali::Table_Of(after, options.page) = imported.table;
  const dali::TableChange change = dali::Differences(tables, after);
  if (options.dry_run) {
    Print_Changes(change, imported.table, state.Strings);
    return 0;
  }
  if (!change.Empty()) {
    if (const Status written = Write_Table_File(after, options.page, state); !written) {
      return Fail("import", written.message());
    }
  }
  std::printf("%d rows read, %zu cells changed\n", imported.rows_read, change.cells.size());
  return Run_Project_Check(after, state);
}

}  // namespace qm::cli
