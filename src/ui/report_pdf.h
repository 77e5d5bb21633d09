#pragma once

#include <filesystem>
#include <string>

#include "core/platform/status.h"
#include "core/report/report_document.h"

namespace qm::ui {

// The report as a PDF document with Qt's own writer: A4 pages broken where the report's
// pages were decided, a header with the project, its site and the date on each, the
// document's footer ("Page n of m") at the foot. The text is laid out here, straight from
// the report's content (Qt's rich-text layout takes seconds over the tables of a full
// project); the pieces of the picture are drawn at their own size, as vector paths and text.
std::string Report_Pdf_Bytes(const report::ReportDocument& document);

// Writes Report_Pdf_Bytes to `path` as a whole (temporary file and rename).
Status Write_Report_Pdf(const report::ReportDocument& document, const std::filesystem::path& path);

}  // namespace qm::ui
