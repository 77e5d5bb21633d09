#pragma once

#include "core/report/report_document.h"

namespace qm::report {

// Decides the report's pages, so that its HTML printed and its PDF break alike: sets every
// table's column widths, starts a section on a new page when its heading and first line
// would not fit, and splits lists and tables between their items and rows with a page
// break (a continued table repeats its header). The heights are reckoned from the type
// sizes and spacing of report_page.h with a character width above that of the report's
// face, so that every page's content fits the page in either face.
void Paginate(ReportDocument& document);

// The pages Paginate gave the document: one, and one more at each break.
int Decided_Pages(const ReportDocument& document);

// The width in points that Paginate reckons for `text` on one line at `points`: never
// less than either face sets it in.
double Reckoned_Text_Width(std::string_view text, double points, bool bold);

// The height in points that Paginate reckons for `text` set at `points` in `width`.
double Reckoned_Text_Height(std::string_view text, double width, double points, bool bold);

}  // namespace qm::report
