#pragma once

#include <string>

#include "core/report/report_document.h"

namespace qm::report {

// The report as one self-contained HTML file: inline CSS, the picture as inline SVG, no
// script and nothing fetched. The markup is well-formed XML (every element closed, every
// text escaped; invalid UTF-8 and every character XML cannot hold replaced by U+FFFD),
// so that any XML parser reads it. Without `with_picture` the picture is left out, for a face that draws
// it itself.
std::string Render_Html(const ReportDocument& document, bool with_picture = true);

// The picture alone as an SVG element.
std::string Render_Svg(const ReportGraph& graph);

}  // namespace qm::report
