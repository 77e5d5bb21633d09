#include "core/report/report_html.h"

#include "core/base/number_text.h"
#include "core/i18n/text_encoding.h"

namespace qm::report {
namespace {

constexpr const char* kStyle =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:9pt;color:#202020;margin:24px;}"
    "h1{font-size:18pt;color:#1f3f66;margin:0 0 4px 0;}"
    "h2{font-size:13pt;color:#1f3f66;border-bottom:1px solid #9fb3c8;margin:20px 0 6px 0;}"
    "p.sub{color:#606060;margin:0 0 12px 0;}"
    "table{border-collapse:collapse;margin:4px 0 8px 0;}"
    "th,td{border:1px solid #b8c4d0;padding:2px 5px;font-size:8pt;text-align:left;vertical-align:top;}"
    "th{background:#e6edf5;}"
    "table.kv th{font-weight:normal;background:#f2f5f8;}"
    "svg text{font-family:'DejaVu Sans',Arial,sans-serif;font-size:9px;}"
    ".n0{fill:#e0f0ff;stroke:#5b8cc0;}.n1{fill:#e8f6e0;stroke:#6a9f50;}.n2{fill:#fff3d6;stroke:#c09a40;}"
    ".e{fill:none;stroke:#5b8cc0;stroke-opacity:0.55;}.c{fill:none;stroke:#a050a0;stroke-dasharray:3,2;}"
    ".t{fill:none;stroke:#c09a40;stroke-opacity:0.55;}.h{font-weight:bold;font-size:11px;}"
    "@media print{body{margin:0;}h2{page-break-after:avoid;}}";

// The text as XML character data: valid UTF-8, no control characters, markup escaped.
std::string Escaped(const std::string& text) {
  const std::string repaired = Repair_Utf8(text);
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

std::string Number(double value) { return text::Fixed_Text(value, 1); }

void Element(std::string& out, const char* tag, const std::string& text) {
  out += std::string("<") + tag + ">" + Escaped(text) + "</" + tag + ">";
}

void Render_Table(const ReportTable& table, std::string& out) {
  const bool key_value = table.header.empty();
  out += key_value ? "<table class=\"kv\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                   : "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
  if (!key_value) {
    out += "<thead><tr>";
    for (const std::string& cell : table.header) Element(out, "th", cell);
    out += "</tr></thead>";
  }
  out += "<tbody>";
  for (const std::vector<std::string>& row : table.rows) {
    out += "<tr>";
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
  } else if (with_picture) {
    out += Render_Svg(std::get<ReportGraph>(block));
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
    const double bow = 14 + std::min(60.0, (y2 > y1 ? y2 - y1 : y1 - y2) / 12);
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
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(graph.width) + "\" height=\"" +
                    Number(graph.height) + "\" viewBox=\"0 0 " + Number(graph.width) + " " + Number(graph.height) +
                    "\">\n";
  for (std::size_t column = 0; column < graph.column_titles.size(); ++column) {
    out += "<text class=\"h\" x=\"" + Number(graph.column_x[column]) + "\" y=\"16\">" +
           Escaped(graph.column_titles[column]) + "</text>\n";
  }
  for (const ReportGraph::Edge& edge : graph.edges) Render_Edge(graph, edge, out);
  for (const ReportGraph::Node& node : graph.nodes) {
    out += "<rect class=\"n" + text::Whole_Text(static_cast<int>(node.column)) + "\" x=\"" + Number(node.x) +
           "\" y=\"" + Number(node.y) + "\" width=\"" + Number(node.width) + "\" height=\"" + Number(node.height) +
           "\" rx=\"3\"/><text x=\"" + Number(node.x + 4) + "\" y=\"" + Number(node.y + node.height - 4) + "\">" +
           Escaped(node.label) + "</text>\n";
  }
  return out + "</svg>\n";
}

std::string Render_Html(const ReportDocument& document, bool with_picture) {
  std::string out =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><meta charset=\"utf-8\"/><title>";
  out += Escaped(document.title + " - " + document.project_name) + "</title>\n<style>" + kStyle + "</style></head>\n";
  out += "<body>\n";
  Element(out, "h1", document.title);
  out += "<p class=\"sub\">" + Escaped(document.project_name + " \u2014 " + document.date) + "</p>\n";
  for (const ReportSection& section : document.sections) {
    out += "<div class=\"section\">";
    Element(out, "h2", section.heading);
    out += "\n";
    for (const ReportBlock& block : section.blocks) Render_Block(block, with_picture, out);
    out += "</div>\n";
  }
  return out + "</body>\n</html>\n";
}

}  // namespace qm::report
