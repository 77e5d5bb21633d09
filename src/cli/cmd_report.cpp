/*
 * Builds the commissioning report of a project as HTML, with handover details taken from the
 * project and overridden by options. Report settles the output and folder first, then loads
 * language and stored fields, lays the options over them, builds the document, saves the fields if
 * asked, and renders and writes last. The same fields object feeds the report and the saved file,
 * so the two agree.
 */
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/language_options.h"
#include "core/image/compile.h"
#include "core/report/handover_fields.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "core/report/report_layout.h"
#include "core/update/update_history.h"

namespace qm::cli {
namespace {

enum ExitCode { kWritten = 0, kFailed = 1, kWrongArguments = 2 };

// The option of each handover field, in the order of the fields.
constexpr std::array<const char*, report::kHandoverFieldCount> kFieldOptions{
    "--site", "--address", "--customer", "--installer", "--company", "--commissioning-date", "--notes"};

int Report(const ParsedArgs& args, Output& out) {
  const std::string& project_dir = args.positionals()[0];
  const std::string output = args.Value_Or("-o", "");
  // Checked before any reading or saving: with --json the document takes standard output, and a
  // report without -o would go to the same stream.
  if (const Status beside = Output_Beside_Document(out.json(), output, "report"); !beside) {
    return out.Fail(kWrongArguments, beside.message());
  }
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return out.Fail(kFailed, project.message());
  }
  const LoadedLanguage language = Chosen_Language(args, out);
  const UiStrings& strings = language.strings;
  const std::filesystem::path project = project_dir;
  // The date is taken once and used for both the report and the JSON member, so a run across
  // midnight cannot show two days.
  const std::string date = Local_Date_Text(std::chrono::system_clock::now());
  Result<report::HandoverFields> stored = report::Read_Handover_Fields(project);
  if (!stored) return out.Fail(kFailed, stored.message());
  // A reference into stored, so the options below change the very values that are rendered and
  // saved.
  report::HandoverFields& fields = *stored;
  for (std::size_t field = 0; field < kFieldOptions.size(); ++field) {
    // Has decides and not the text, so an option given with an empty text clears the stored field,
    // while an option left out keeps it. With "Mill" stored as the site, --site "" gives an empty
    // site.
    if (args.Has(kFieldOptions[field])) fields.values[field] = args.Value_Or(kFieldOptions[field], "");
  }
  const Result<report::ReportDocument> document = report::Report_Of_Project(project, strings, date, &fields);
  if (!document) return out.Fail(kFailed, document.message());
  // Saving waits until the report document could be built, so a project that cannot be reported
  // keeps its stored fields. It comes before the output, however: if writing the HTML then fails,
  // the command returns 1 with the new fields already kept.
  if (args.Has("--save-fields")) {
    if (Status saved = report::Write_Handover_Fields(project, fields); !saved) return out.Fail(kFailed, saved.message());
  }
  const std::string html = report::Render_Html(*document);
  if (Status written = Write_Output(output, html); !written) return out.Fail(kFailed, written.message());
  if (!out.json()) return kWritten;
  json::Writer result = out.Result(kWritten);
  // The size is that of the HTML in bytes, as std::string counts char and not letters.
  Write_File_Member(result, output, html.size());
  result.Member("format", "html")
      .Member("language", language.name)
      .Member("pages", report::Decided_Pages(*document))
      .Member("date", date)
      .Member("fields_saved", args.Has("--save-fields"));
  return out.Write(result, kWritten);
}

// The names of the site options here have to match those in kFieldOptions, through which Report
// looks them up.
const CommandSyntax& Report_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli report",
      .positionals = {"PROJECT_DIR"},
      .required_positionals = 1,
      .description =
          "Writes the commissioning report of the project as one self-contained HTML file: the\n"
          "project's name, software code and version, the date, the check's verdict and every\n"
          "problem, the communication parameters, the enabled devices, the rules in words, the\n"
          "function rules with their chains, a picture of inputs, functions and DALI targets,\n"
          "the bank files' sizes and checksums, the project's last recorded update, notes on\n"
          "its marks and lines for the installer's and the customer's signatures. The site's\n"
          "details come from the project's Report.xml; the options below replace them for\n"
          "this report, and --save-fields keeps them there. The configurator also saves the\n"
          "report as PDF; printed, the HTML breaks its A4 pages where the PDF does. With --json\n"
          "the report needs -o FILE, as the document takes standard output.",
      .options = {{"--format", "FORMAT", "html, the only format here (the default)", false, {"html"}},
                  Output_File_Option("report"),
                  {"--site", "TEXT", "the site's name (also in every page's header)"},
                  {"--address", "TEXT", "the site's address"},
                  {"--customer", "TEXT", "the customer"},
                  {"--installer", "TEXT", "the installer"},
                  {"--company", "TEXT", "the installer's company"},
                  {"--commissioning-date", "TEXT", "the day of the commissioning, as it should read"},
                  {"--notes", "TEXT", "notes for the handover"},
                  {"--save-fields", "", "keep the site's details in the project's Report.xml"},
                  Language_Options()[0],
                  Language_Options()[1],
                  Json_Option()},
      .exit_codes = {
          {kWritten, "written"},
          {kFailed,
           "the project or its Report.xml cannot be read, or FILE, the output or Report.xml cannot be written"},
          {kWrongArguments, "wrong arguments, or --json without -o FILE"}}};
  return syntax;
}

}  // namespace

const Command kReportCommand = {
    "report",
    "write the commissioning report of a project as HTML",
    Report_Syntax,
    Report,
};

}  // namespace qm::cli
