#include "core/report/report_html.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/number_text.h"
#include "core/base/text.h"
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

// The page as it is written: its pieces are gathered in a buffer and added to the string a
// block at a time, so that each of the many small ones costs a copy of its bytes rather
// than a call that may grow the string.
class PageText {
 public:
  explicit PageText(std::string& out) : out_(out) {}
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;
  ~PageText() { Flush(); }

  PageText& operator+=(std::string_view text) {
    if (text.size() > Room()) {
      Flush();
      if (text.size() > sizeof buffer_) {
        out_.append(text);
        return *this;
      }
    }
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return *this;
  }

  PageText& operator+=(char c) {
    if (Room() == 0) Flush();
    *at_++ = c;
    return *this;
  }

  // A length or coordinate with one decimal, the same in every locale.
  void Add_Number(double value) {
    if (Room() < text::kTenthsTextRoom) Flush();
    at_ = text::Put_Tenths_Text(at_, value);
  }

  void Add_Points(double value) {
    Add_Number(value);
    *this += "pt";
  }

 private:
  std::size_t Room() const { return static_cast<std::size_t>(std::end(buffer_) - at_); }
  void Flush() {
    out_.append(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
  }

  std::string& out_;
  char buffer_[4096];
  char* at_ = buffer_;
};

// The bytes that end a run of plain text: markup, control characters (but tab and line
// feed) and the bytes beyond ASCII, which start a character to be looked at.
struct RunEnds {
  std::array<bool, 256> ends{};
  constexpr RunEnds() {
    for (int byte = 0; byte < 256; ++byte) {
      ends[byte] = byte == '&' || byte == '<' || byte == '>' || byte == '"' || (byte < 0x20 && byte != '\t' && byte != '\n') ||
                   byte >= 0x80;
    }
  }
};
constexpr RunEnds kRunEnds;

#if defined(__SSE2__)
// A bit for each of the sixteen bytes at `block` that ends a run of plain text (kRunEnds).
unsigned Run_Ends_In(const char* block) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  // Compared as signed, the bytes beyond ASCII are below the blank too.
  const __m128i tab_or_line_feed = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  const __m128i others = _mm_andnot_si128(tab_or_line_feed, _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
  const __m128i markup = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(others, markup)));
}
#endif

// `at` moved past the plain bytes of [at, end) that can be tested sixteen at a time, to
// the first byte that ends the run or to the last bytes, fewer than sixteen, that cannot.
const char* Past_Plain_Blocks(const char* at, const char* end) {
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    if (const unsigned ends = Run_Ends_In(at)) return at + std::countr_zero(ends);
  }
#else
  (void)end;
#endif
  return at;
}

// The text as XML character data: valid UTF-8, markup escaped, carriage returns left out
// (a line ends with its line feed), every other character XML cannot hold (and each byte
// that starts no well-formed sequence) replaced by U+FFFD, as Repair_For_Xml replaces
// them. Runs of plain text and the characters beyond ASCII that XML holds are added as
// they are, in one pass.
void Append_Escaped(PageText& out, std::string_view text) {
  const char* const end = text.data() + text.size();
  const char* run = text.data();
  for (const char* at = run;;) {
    at = Past_Plain_Blocks(at, end);
    while (at != end && !kRunEnds.ends[static_cast<unsigned char>(*at)]) ++at;
    if (at == end) break;
    const char c = *at;
    if (static_cast<unsigned char>(c) >= 0x80) {
      std::size_t next = static_cast<std::size_t>(at - text.data());
      const std::size_t here = next;
      if (!text::Xml_Can_Hold(text::Next_Code_Point(text, next))) {
        // All before is whole characters that XML holds: the rest is repaired on its own.
        out += std::string_view(run, static_cast<std::size_t>(at - run));
        Append_Escaped(out, Repair_For_Xml(text.substr(here)));
        return;
      }
      at = text.data() + next;
      continue;
    }
    out += std::string_view(run, static_cast<std::size_t>(at - run));
    run = ++at;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': break;
      default: out += "\uFFFD"; break;
    }
  }
  out += std::string_view(run, static_cast<std::size_t>(end - run));
}

// An element of `text` between its start and end tags, given whole ("<td>", "</td>").
void Element(PageText& out, std::string_view start, std::string_view text, std::string_view end) {
  out += start;
  Append_Escaped(out, text);
  out += end;
}

void Render_Table(const ReportTable& table, PageText& out) {
  const bool key_value = table.header.empty();
  double width = 0;
  for (const double column : table.column_widths) width += column;
  out += key_value ? "<table class=\"kv\" style=\"width:" : "<table style=\"width:";
  out.Add_Points(width);
  out += "\"><colgroup>";
  for (const double column : table.column_widths) {
    out += "<col style=\"width:";
    out.Add_Points(column);
    out += "\"/>";
  }
  out += "</colgroup>";
  if (!key_value) {
    out += "<thead><tr>";
    for (const std::string& cell : table.header) Element(out, "<th>", cell, "</th>");
    out += "</tr></thead>";
  }
  out += "<tbody>";
  const std::string row_start = table.row_height > 0 ? "<tr style=\"height:" + Points(table.row_height) + "\">" : "<tr>";
  for (const std::vector<std::string>& row : table.rows) {
    out += row_start;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (key_value && i == 0) {
        Element(out, "<th>", row[i], "</th>");
      } else {
        Element(out, "<td>", row[i], "</td>");
      }
    }
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

void Append_Svg(const ReportGraph& graph, PageText& out);

void Render_Block(const ReportBlock& block, bool with_picture, PageText& out) {
  if (const auto* paragraph = std::get_if<ReportParagraph>(&block)) {
    Element(out, "<p>", paragraph->text, "</p>");
  } else if (const auto* list = std::get_if<ReportList>(&block)) {
    out += "<ul>";
    for (const std::string& item : list->items) Element(out, "<li>", item, "</li>");
    out += "</ul>\n";
  } else if (const auto* table = std::get_if<ReportTable>(&block)) {
    Render_Table(*table, out);
  } else if (const auto* graph = std::get_if<ReportGraph>(&block)) {
    if (with_picture) Append_Svg(*graph, out);
  } else {
    out += "<div class=\"break\"></div>\n";
  }
}

// "x y" of a point of a path.
void Append_Point(PageText& out, double x, double y) {
  out.Add_Number(x);
  out += ' ';
  out.Add_Number(y);
}

void Render_Edge(const ReportGraph& graph, const ReportGraph::Edge& edge, PageText& out) {
  const ReportGraph::Node& from = graph.nodes[edge.from];
  const ReportGraph::Node& to = graph.nodes[edge.to];
  const double y1 = from.y + from.height / 2;
  const double y2 = to.y + to.height / 2;
  const double x1 = from.x + from.width;
  // A chain goes out of the right edge and back into it, bowed further for a longer jump.
  const double bend = edge.chain ? x1 + Chain_Bow(y1, y2) : (x1 + to.x) / 2;
  const double x2 = edge.chain ? x1 : to.x;
  out += edge.chain ? "<path class=\"c\" d=\"M" : to.column == ReportGraph::Column::Target ? "<path class=\"t\" d=\"M"
                                                                                            : "<path class=\"e\" d=\"M";
  Append_Point(out, x1, y1);
  out += " C";
  Append_Point(out, bend, y1);
  out += ' ';
  Append_Point(out, bend, y2);
  out += ' ';
  Append_Point(out, x2, y2);
  out += "\"/>\n";
}

// A text of the picture at (x, y), with its class when it has one.
void Append_Text(PageText& out, std::string_view css_class, double x, double y, std::string_view text) {
  out += "<text ";
  if (!css_class.empty()) {
    out += "class=\"";
    out += css_class;
    out += "\" ";
  }
  out += "x=\"";
  out.Add_Number(x);
  out += "\" y=\"";
  out.Add_Number(y);
  out += "\">";
  Append_Escaped(out, text);
  out += "</text>";
}

void Append_Node(const ReportGraph::Node& node, PageText& out) {
  out += "<rect class=\"n";
  out += static_cast<char>('0' + static_cast<int>(node.column));
  if (node.muted) out += " muted";
  if (node.repeated) out += " repeated";
  out += "\" x=\"";
  out.Add_Number(node.x);
  out += "\" y=\"";
  out.Add_Number(node.y);
  out += "\" width=\"";
  out.Add_Number(node.width);
  out += "\" height=\"";
  out.Add_Number(node.height);
  out += "\" rx=\"3\"/>";
  Append_Text(out, {}, node.x + kGraphLabelInset, node.y + node.height - 4, node.label);
  out += '\n';
}

void Append_Svg(const ReportGraph& graph, PageText& out) {
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"piece\" width=\"";
  out.Add_Points(graph.width);
  out += "\" height=\"";
  out.Add_Points(graph.height);
  out += "\" viewBox=\"0 0 ";
  Append_Point(out, graph.width, graph.height);
  out += "\">\n";
  Append_Text(out, "caption", graph.column_x[0], kGraphCaptionBaseline, graph.caption);
  out += '\n';
  for (std::size_t column = 0; column < graph.column_titles.size(); ++column) {
    Append_Text(out, "h", graph.column_x[column], kGraphTitleBaseline, graph.column_titles[column]);
    out += '\n';
  }
  for (const ReportGraph::Edge& edge : graph.edges) Render_Edge(graph, edge, out);
  for (const ReportGraph::Node& node : graph.nodes) Append_Node(node, out);
  out += "</svg>\n";
}

// Bytes of the page written for each table cell, list item or picture box, about: the
// output is reserved once.
constexpr std::size_t kBytesPerText = 64;

std::size_t Texts_Of(const ReportDocument& document) {
  std::size_t texts = 0;
  for (const ReportSection& section : document.sections) {
    for (const ReportBlock& block : section.blocks) {
      if (const auto* list = std::get_if<ReportList>(&block)) texts += list->items.size();
      if (const auto* table = std::get_if<ReportTable>(&block)) texts += table->rows.size() * table->column_widths.size();
      if (const auto* graph = std::get_if<ReportGraph>(&block)) texts += graph->nodes.size() + graph->edges.size();
    }
  }
  return texts;
}

void Append_Html(const ReportDocument& document, bool with_picture, PageText& out) {
  out += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><meta charset=\"utf-8\"/><title>";
  Append_Escaped(out, document.title + " - " + document.project_name);
  out += "</title>\n<style>";
  out += Style(document);
  out += "</style></head>\n<body>\n";
  Element(out, "<h1>", document.title, "</h1>");
  out += "<p class=\"sub\">";
  Append_Escaped(out, document.project_name + " \u2014 " + document.date);
  out += "</p>\n";
  for (const ReportSection& section : document.sections) {
    out += section.new_page ? "<div class=\"section new-page\">" : "<div class=\"section\">";
    Element(out, "<h2>", section.heading, "</h2>");
    out += '\n';
    for (const ReportBlock& block : section.blocks) Render_Block(block, with_picture, out);
    out += "</div>\n";
  }
  out += "</body>\n</html>\n";
}

// `write` given the page text of `out`, all of it in `out` when it returns.
template <typename Write>
void Write_To(std::string& out, const Write& write) {
  PageText page(out);
  write(page);
}

}  // namespace

std::string Render_Svg(const ReportGraph& graph) {
  std::string svg;
  Write_To(svg, [&](PageText& out) { Append_Svg(graph, out); });
  return svg;
}

std::string Render_Html(const ReportDocument& document, bool with_picture) {
  std::string html;
  html.reserve(8192 + Texts_Of(document) * kBytesPerText);
  Write_To(html, [&](PageText& out) { Append_Html(document, with_picture, out); });
  return html;
}

}  // namespace qm::report
