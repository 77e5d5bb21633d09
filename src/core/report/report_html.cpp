#include "core/report/report_html.h"

#include "core/base/number_text.h"
#include "core/i18n/text_encoding.h"
#include "core/report/report_page.h"

namespace qm::report {
namespace {

// A length or coordinate with one decimal, the same in every locale.
std::string Number(double value) { return text::Fixed_Text(value, 1); }

std::string Points(double value) { return Number(value) + "pt"; }

// The text as a CSS string, quotes included; markup characters as CSS escapes, so that
// the style sheet reads the same as HTML and as XML.
std::string Css_String(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '<' || c == '>' || c == '&') {
      out += c == '<' ? "\\3c " : c == '>' ? "\\3e " : "\\26 ";
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      out += c;
    }
  }
  return out + "\"";
}

// "Page %d of %d" as CSS content: the page counters in place of the numbers.
std::string Page_Counter_Content(const std::string& text) {
  const std::size_t first = text.find("%d");
  const std::size_t second = first == std::string::npos ? std::string::npos : text.find("%d", first + 2);
  if (second == std::string::npos) return Css_String(text);
  return Css_String(text.substr(0, first)) + " counter(page) " + Css_String(text.substr(first + 2, second - first - 2)) +
         " counter(pages) " + Css_String(text.substr(second + 2));
}

// The sizes and spacing of report_page.h, which the pages were reckoned with; the page
// header and footer in the page's margins.
std::string Style(const ReportDocument& document) {
  const std::string page_mark = "font-family:'DejaVu Sans',sans-serif;font-size:" + Points(kPageMarkPoints) + ";color:#5a5a5a;";
  return "@page{size:A4;margin:" + Number(kTopMarginMm) + "mm " + Number(kSideMarginMm) + "mm " +
         Number(kBottomMarginMm) + "mm " + Number(kSideMarginMm) + "mm;" + "@top-left{" + page_mark +
         "content:" + Css_String(Repair_For_Xml(document.page_header)) + ";}@top-right{" + page_mark + "content:" +
         Css_String(Repair_For_Xml(document.date)) + ";}@bottom-center{" + page_mark +
         "content:" + Page_Counter_Content(Repair_For_Xml(document.page_footer)) + ";}}"
         "body{font-family:'DejaVu Sans',sans-serif;font-size:" + Points(kBodyPoints) + ";line-height:" +
         Number(kLineSpacing) + ";color:#202020;margin:24px;width:" + Points(kBodyWidth) + ";}"
         "@media print{body{margin:0;}}"
         "h1{font-size:" + Points(kTitlePoints) + ";color:#1f3f66;margin:0 0 " + Points(kTitleGap) + " 0;}"
         "p.sub{color:#606060;margin:0 0 " + Points(kSubtitleGap) + " 0;}"
         "h2{font-size:" + Points(kHeadingPoints) + ";color:#1f3f66;border-bottom:0.75pt solid #9fb3c8;margin:" +
         Points(kSectionGap) + " 0 " + Points(kHeadingGap - 1) + " 0;break-after:avoid;}"
         "p{margin:0 0 " + Points(kParagraphGap) + " 0;}"
         "ul{margin:0 0 " + Points(kBlockGap - kListItemGap) + " 0;padding-left:" + Points(kListIndent) + ";}"
         "li{margin:0 0 " + Points(kListItemGap) + " 0;}"
         "table{border-collapse:collapse;table-layout:fixed;margin:0 0 " + Points(kBlockGap) + " 0;}"
         "th,td{border:0.75pt solid #b8c4d0;padding:" + Points(kCellPadding) + ";font-size:" + Points(kTablePoints) +
         ";line-height:" + Number(kLineSpacing) + ";text-align:left;vertical-align:top;overflow-wrap:anywhere;}"
         "tr{break-inside:avoid;}th{background:#e6edf5;}table.kv th{background:#f2f5f8;}"
         ".section.new-page,.break{break-before:page;}"
         "svg.piece{display:block;margin:0 0 " + Points(kBlockGap) + " 0;break-inside:avoid;}"
         "svg text{font-family:'DejaVu Sans',sans-serif;font-size:" + Number(kGraphLabelPoints) + "px;fill:#202020;}"
         "svg text.caption{font-weight:bold;font-size:" + Number(kGraphCaptionPoints) + "px;fill:#1f3f66;}"
         "svg text.h{font-weight:bold;font-size:" + Number(kGraphTitlePoints) + "px;}"
         ".n0{fill:#e0f0ff;stroke:#3f74ad;}.n1{fill:#e8f6e0;stroke:#4f8a35;}.n2{fill:#fff3d6;stroke:#a8801f;}"
         ".muted{fill:#eeeeee;stroke:#8a8a8a;stroke-dasharray:3,2;}.repeated{stroke-dasharray:4,2;stroke-width:1.2;}"
         ".e{fill:none;stroke:#3f74ad;stroke-width:0.9;}.c{fill:none;stroke:#8a3a8a;stroke-width:0.9;"
         "stroke-dasharray:3,2;}.t{fill:none;stroke:#a8801f;stroke-width:0.9;}";
}

// The text as XML character data: valid UTF-8, markup escaped, carriage returns left out
// (a line ends with its line feed), every other character XML cannot hold replaced.
std::string Escaped(const std::string& text) {
  const std::string repaired = Repair_For_Xml(text);
  std::string out;
  out.reserve(repaired.size());
  for (const char c : repaired) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
  return out;
}

void Element(std::string& out, const char* tag, const std::string& text) {
  out += std::string("<") + tag + ">" + Escaped(text) + "</" + tag + ">";
}

void Render_Table(const ReportTable& table, std::string& out) {
  const bool key_value = table.header.empty();
  double width = 0;
  for (const double column : table.column_widths) width += column;
  out += std::string("<table") + (key_value ? " class=\"kv\"" : "") + " style=\"width:" + Points(width) + "\"><colgroup>";
  for (const double column : table.column_widths) out += "<col style=\"width:" + Points(column) + "\"/>";
  out += "</colgroup>";
  if (!key_value) {
    out += "<thead><tr>";
    for (const std::string& cell : table.header) Element(out, "th", cell);
    out += "</tr></thead>";
  }
  out += "<tbody>";
  const std::string row_start = table.row_height > 0 ? "<tr style=\"height:" + Points(table.row_height) + "\">" : "<tr>";
  for (const std::vector<std::string>& row : table.rows) {
    out += row_start;
    for (std::size_t i = 0; i < row.size(); ++i) Element(out, key_value && i == 0 ? "th" : "td", row[i]);
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

void Render_Block(const ReportBlock& block, bool with_picture, std::string& out) {
  if (const auto* paragraph = std::get_if<ReportParagraph>(&block)) {
    Element(out, "p", paragraph->text);
  } else if (const auto* list = std::get_if<ReportList>(&block)) {
    out += "<ul>";
    for (const std::string& item : list->items) Element(out, "li", item);
    out += "</ul>\n";
  } else if (const auto* table = std::get_if<ReportTable>(&block)) {
    Render_Table(*table, out);
  } else if (const auto* graph = std::get_if<ReportGraph>(&block)) {
    if (with_picture) out += Render_Svg(*graph);
  } else {
    out += "<div class=\"break\"></div>\n";
  }
}

void Render_Edge(const ReportGraph& graph, const ReportGraph::Edge& edge, std::string& out) {
  const ReportGraph::Node& from = graph.nodes[edge.from];
  const ReportGraph::Node& to = graph.nodes[edge.to];
  const double y1 = from.y + from.height / 2;
  const double y2 = to.y + to.height / 2;
  const double x1 = from.x + from.width;
  if (edge.chain) {
    // Out of the right edge and back into it, bowed further for a longer jump.
    const double bow = Chain_Bow(y1, y2);
    out += "<path class=\"c\" d=\"M" + Number(x1) + " " + Number(y1) + " C" + Number(x1 + bow) + " " + Number(y1) +
           " " + Number(x1 + bow) + " " + Number(y2) + " " + Number(x1) + " " + Number(y2) + "\"/>\n";
    return;
  }
  const double x2 = to.x;
  const double middle = (x1 + x2) / 2;
  out += std::string("<path class=\"") + (to.column == ReportGraph::Column::Target ? "t" : "e") + "\" d=\"M" +
         Number(x1) + " " + Number(y1) + " C" + Number(middle) + " " + Number(y1) + " " + Number(middle) + " " +
         Number(y2) + " " + Number(x2) + " " + Number(y2) + "\"/>\n";
}

}  // namespace

std::string Render_Svg(const ReportGraph& graph) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"piece\" width=\"" + Points(graph.width) +
                    "\" height=\"" + Points(graph.height) + "\" viewBox=\"0 0 " + Number(graph.width) + " " +
                    Number(graph.height) + "\">\n";
  out += "<text class=\"caption\" x=\"" + Number(graph.column_x[0]) + "\" y=\"" + Number(kGraphCaptionBaseline) + "\">" +
         Escaped(graph.caption) + "</text>\n";
  for (std::size_t column = 0; column < graph.column_titles.size(); ++column) {
    out += "<text class=\"h\" x=\"" + Number(graph.column_x[column]) + "\" y=\"" + Number(kGraphTitleBaseline) + "\">" +
           Escaped(graph.column_titles[column]) + "</text>\n";
  }
  for (const ReportGraph::Edge& edge : graph.edges) Render_Edge(graph, edge, out);
  for (const ReportGraph::Node& node : graph.nodes) {
    std::string classes = "n" + text::Whole_Text(static_cast<int>(node.column));
    if (node.muted) classes += " muted";
    if (node.repeated) classes += " repeated";
    out += "<rect class=\"" + classes + "\" x=\"" + Number(node.x) + "\" y=\"" + Number(node.y) + "\" width=\"" +
           Number(node.width) + "\" height=\"" + Number(node.height) + "\" rx=\"3\"/><text x=\"" +
           Number(node.x + kGraphLabelInset) + "\" y=\"" + Number(node.y + node.height - 4) + "\">" +
           Escaped(node.label) + "</text>\n";
  }
  return out + "</svg>\n";
}

std::string Render_Html(const ReportDocument& document, bool with_picture) {
  std::string out =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><meta charset=\"utf-8\"/><title>";
  out += Escaped(document.title + " - " + document.project_name) + "</title>\n<style>" + Style(document) + "</style></head>\n";
  out += "<body>\n";
  Element(out, "h1", document.title);
  out += "<p class=\"sub\">" + Escaped(document.project_name + " \u2014 " + document.date) + "</p>\n";
  for (const ReportSection& section : document.sections) {
    out += section.new_page ? "<div class=\"section new-page\">" : "<div class=\"section\">";
    Element(out, "h2", section.heading);
    out += "\n";
    for (const ReportBlock& block : section.blocks) Render_Block(block, with_picture, out);
    out += "</div>\n";
  }
  return out + "</body>\n</html>\n";
}

}  // namespace qm::report
