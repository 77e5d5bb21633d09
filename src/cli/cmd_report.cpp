#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/language_options.h"
#include "core/image/compile.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "core/update/update_history.h"

namespace qm::cli {
namespace {

enum ExitCode { kWritten = 0, kFailed = 1, kWrongArguments = 2 };

int Report(const ParsedArgs& args, Output& out) {
  const std::string& project_dir = args.positionals()[0];
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return out.Fail(kFailed, project.message());
  }
  const UiStrings strings = Chosen_Language(args, out);
  const std::string date = Local_Date_Text(std::chrono::system_clock::now());
  const Result<report::ReportDocument> document = report::Report_Of_Project(project_dir, strings, date);
  if (!document) return out.Fail(kFailed, document.message());
  const std::string html = report::Render_Html(*document);
  if (Status written = Write_Output(args.Value_Or("-o", ""), html); !written) return out.Fail(kFailed, written.message());
  return kWritten;
}

}  // namespace

const Command kReportCommand = {
    "report",
    "write the commissioning report of a project as HTML",
    {.program = "quillmere-cli report",
     .positionals = {"PROJECT_DIR"},
     .required_positionals = 1,
     .description =
         "Writes the commissioning report of the project as one self-contained HTML file: the\n"
         "project's name, software code and version, the date, the check's verdict and every\n"
         "problem, the communication parameters, the enabled devices, the rules in words, the\n"
         "function rules with their chains, a picture of inputs, functions and DALI targets,\n"
         "the bank files' sizes and checksums and the project's last recorded update.\n"
         "The configurator also saves it as PDF.",
     .options = {{"--format", "FORMAT", "html, the only format here (the default)", false, {"html"}},
                 Output_File_Option("report"),
                 Language_Options()[0],
                 Language_Options()[1]},
     .exit_codes = {{kWritten, "written"},
                    {kFailed, "the project cannot be read, or FILE or the output cannot be written"},
                    {kWrongArguments, "wrong arguments"}}},
    Report,
};

}  // namespace qm::cli
