#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/check/project_check.h"
#include "core/i18n/ui_strings.h"
#include "core/platform/result.h"
#include "core/report/handover_fields.h"
#include "core/report/project_content.h"
#include "core/report/report_graph.h"
#include "core/update/update_history.h"

namespace qm::report {

// The commissioning report as plain content, written as HTML here and as PDF by the
// windows. Every text is UTF-8 and already in the report's language.

struct ReportParagraph {
  std::string text;
};

struct ReportList {
  std::vector<std::string> items;
};

// A table; a table without a header is a list of "name: value" rows. Its columns'
// widths (points) are set by Paginate, and every face draws them so.
struct ReportTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<double> column_widths;
  double row_height = 0;  // at least this tall, for writing by hand (signatures)
};

// The page ends here; what follows starts the next one.
struct ReportPageBreak {};

using ReportBlock = std::variant<ReportParagraph, ReportList, ReportTable, ReportGraph, ReportPageBreak>;

struct ReportSection {
  std::string heading;
  std::vector<ReportBlock> blocks;
  bool new_page = false;  // the section starts a page
};

struct ReportDocument {
  std::string title;         // "Commissioning Report" in the report's language
  std::string project_name;
  std::string date;          // the day the report was made, "YYYY-MM-DD"
  std::string page_header;   // at the top of every page: the project and its site
  std::string page_footer;   // "Page %d of %d", at the foot of every page
  std::vector<ReportSection> sections;
};

// Everything a report is made of, read beforehand.
struct ReportInput {
  const ProjectContent& project;
  const check::ProjectCheck& check;
  const UpdateRecord* last_update;  // nothing when no update is recorded
  const UiStrings& strings;
  std::string date;
  const HandoverFields& fields;
};

ReportDocument Build_Report(const ReportInput& input);

// Reads the project folder, checks it, looks up its last update and builds the report
// in the language of `strings`, with `fields` or else those of the folder's Report.xml;
// a project (or a Report.xml) that cannot be read fails with the reason.
Result<ReportDocument> Report_Of_Project(const std::filesystem::path& project_dir, const UiStrings& strings,
                                         const std::string& date, const HandoverFields* fields = nullptr);

}  // namespace qm::report
