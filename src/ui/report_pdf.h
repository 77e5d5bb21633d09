#pragma once

#include <filesystem>
#include <string>

#include "core/platform/status.h"
#include "core/report/report_document.h"

namespace qm::ui {

// The report as a PDF document with Qt's own writer: A4 pages, a header with the
// project's name and the date on each, "Page n of m" (`page_text`, two "%d") at the
// foot. The text is laid out here, straight from the report's content (Qt's rich-text
// layout takes seconds over the tables of a full project); the picture, scaled to the
// page width, follows on pages of its own.
std::string Report_Pdf_Bytes(const report::ReportDocument& document, const std::string& page_text);

// Writes Report_Pdf_Bytes to `path` as a whole (temporary file and rename).
Status Write_Report_Pdf(const report::ReportDocument& document, const std::string& page_text,
                        const std::filesystem::path& path);

}  // namespace qm::ui
