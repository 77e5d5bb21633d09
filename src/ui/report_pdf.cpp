#include "ui/report_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "core/i18n/ui_strings.h"
#include "core/platform/atomic_file.h"
#include "core/report/report_html.h"

namespace qm::ui {
namespace {

using report::ReportGraph;

constexpr int kResolution = 300;               // dots per inch of the PDF's device
constexpr double kHeaderHeightMm = 9;
constexpr double kFooterHeightMm = 8;

double Millimetres(double mm) { return mm / 25.4 * kResolution; }

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The picture sections are drawn by the painter; the rest goes to the rich text.
struct SplitDocument {
  report::ReportDocument text;
  std::vector<std::pair<std::string, const ReportGraph*>> pictures;  // heading and picture
};

SplitDocument Split(const report::ReportDocument& document) {
  SplitDocument split{document, {}};
  split.text.sections.clear();
  for (const report::ReportSection& section : document.sections) {
    const auto picture = std::find_if(section.blocks.begin(), section.blocks.end(), [](const report::ReportBlock& b) {
      return std::holds_alternative<ReportGraph>(b);
    });
    if (picture == section.blocks.end()) {
      split.text.sections.push_back(section);
    } else {
      split.pictures.emplace_back(section.heading, &std::get<ReportGraph>(*picture));
    }
  }
  return split;
}

class PdfPages {
 public:
  PdfPages(QPdfWriter& writer, const report::ReportDocument& document, std::string page_text)
      : writer_(writer), painter_(&writer), document_(document), page_text_(std::move(page_text)) {
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
    page_ = QRectF(0, 0, paint.width(), paint.height());
    body_ = page_.adjusted(0, Millimetres(kHeaderHeightMm), 0, -Millimetres(kFooterHeightMm));
  }

  void Draw(QTextDocument& text, const std::vector<std::pair<std::string, const ReportGraph*>>& pictures) {
    text.documentLayout()->setPaintDevice(&writer_);
    text.setPageSize(body_.size());
    const int text_pages = text.pageCount();
    std::vector<int> picture_pages;
    for (const auto& picture : pictures) picture_pages.push_back(Picture_Pages(*picture.second));
    total_pages_ = text_pages;
    for (const int pages : picture_pages) total_pages_ += pages;

    for (int page = 0; page < text_pages; ++page) {
      Begin_Page();
      painter_.save();
      painter_.translate(body_.topLeft());
      const QRectF shown(0, page * body_.height(), body_.width(), body_.height());
      painter_.translate(0, -shown.top());
      text.drawContents(&painter_, shown);
      painter_.restore();
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      for (int page = 0; page < picture_pages[i]; ++page) Draw_Picture_Page(pictures[i].first, *pictures[i].second, page);
    }
  }

 private:
  double Picture_Scale(const ReportGraph& graph) const { return body_.width() / graph.width; }
  double Heading_Height() const { return Millimetres(8); }

  // The picture's height in its own units that one page holds (the first page keeps
  // room for the heading).
  double Slice_Height(const ReportGraph& graph) const {
    return (body_.height() - Heading_Height()) / Picture_Scale(graph);
  }

  int Picture_Pages(const ReportGraph& graph) const {
    return std::max(1, static_cast<int>(std::ceil(graph.height / Slice_Height(graph))));
  }

  void Begin_Page() {
    if (pages_begun_++ > 0) writer_.newPage();
    QFont font("DejaVu Sans");
    font.setPointSizeF(8.5);
    painter_.setFont(font);
    painter_.setPen(QColor(90, 90, 90));
    const QRectF header(0, 0, page_.width(), Millimetres(kHeaderHeightMm) * 0.7);
    painter_.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, Q(document_.title + " \u2014 " + document_.project_name));
    painter_.drawText(header, Qt::AlignRight | Qt::AlignVCenter, Q(document_.date));
    painter_.drawLine(QPointF(0, header.bottom()), QPointF(page_.width(), header.bottom()));
    const QRectF footer(0, page_.height() - Millimetres(kFooterHeightMm) * 0.7, page_.width(),
                        Millimetres(kFooterHeightMm) * 0.7);
    painter_.drawText(footer, Qt::AlignCenter, Q(Fill_Numbers(page_text_, {pages_begun_, total_pages_})));
  }

  void Draw_Picture_Page(const std::string& heading, const ReportGraph& graph, int page) {
    Begin_Page();
    QFont bold("DejaVu Sans");
    bold.setPointSizeF(12);
    bold.setBold(true);
    painter_.setFont(bold);
    painter_.setPen(QColor(0x1f, 0x3f, 0x66));
    painter_.drawText(QRectF(body_.left(), body_.top(), body_.width(), Heading_Height()), Qt::AlignLeft | Qt::AlignTop,
                      Q(heading));
    const double scale = Picture_Scale(graph);
    const double slice = Slice_Height(graph);
    painter_.save();
    painter_.translate(body_.left(), body_.top() + Heading_Height());
    painter_.setClipRect(QRectF(0, 0, body_.width(), slice * scale));
    painter_.scale(scale, scale);
    painter_.translate(0, -page * slice);
    Draw_Graph(graph);
    painter_.restore();
  }

  void Draw_Graph(const ReportGraph& graph) {
    painter_.setRenderHint(QPainter::Antialiasing);
    QFont label("DejaVu Sans");
    label.setPixelSize(9);
    QFont title = label;
    title.setBold(true);
    title.setPixelSize(11);
    painter_.setFont(title);
    painter_.setPen(Qt::black);
    for (std::size_t column = 0; column < graph.column_titles.size(); ++column) {
      painter_.drawText(QPointF(graph.column_x[column], 16), Q(graph.column_titles[column]));
    }
    for (const ReportGraph::Edge& edge : graph.edges) Draw_Edge(graph, edge);
    painter_.setFont(label);
    static const QColor kFill[] = {QColor(0xe0, 0xf0, 0xff), QColor(0xe8, 0xf6, 0xe0), QColor(0xff, 0xf3, 0xd6)};
    static const QColor kStroke[] = {QColor(0x5b, 0x8c, 0xc0), QColor(0x6a, 0x9f, 0x50), QColor(0xc0, 0x9a, 0x40)};
    for (const ReportGraph::Node& node : graph.nodes) {
      const int column = static_cast<int>(node.column);
      painter_.setPen(QPen(kStroke[column], 0.8));
      painter_.setBrush(kFill[column]);
      const QRectF box(node.x, node.y, node.width, node.height);
      painter_.drawRoundedRect(box, 3, 3);
      painter_.setPen(QColor(0x20, 0x20, 0x20));
      painter_.drawText(box.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, Q(node.label));
    }
    painter_.setBrush(Qt::NoBrush);
  }

  void Draw_Edge(const ReportGraph& graph, const ReportGraph::Edge& edge) {
    const ReportGraph::Node& from = graph.nodes[edge.from];
    const ReportGraph::Node& to = graph.nodes[edge.to];
    const QPointF start(from.x + from.width, from.y + from.height / 2);
    QPainterPath path(start);
    if (edge.chain) {
      const QPointF end(to.x + to.width, to.y + to.height / 2);
      const double bow = 14 + std::min(60.0, std::abs(end.y() - start.y()) / 12);
      path.cubicTo(start + QPointF(bow, 0), end + QPointF(bow, 0), end);
      painter_.setPen(QPen(QColor(0xa0, 0x50, 0xa0), 0.8, Qt::DashLine));
    } else {
      const QPointF end(to.x, to.y + to.height / 2);
      const double middle = (start.x() + end.x()) / 2;
      path.cubicTo(QPointF(middle, start.y()), QPointF(middle, end.y()), end);
      const bool to_target = to.column == ReportGraph::Column::Target;
      QColor colour = to_target ? QColor(0xc0, 0x9a, 0x40) : QColor(0x5b, 0x8c, 0xc0);
      colour.setAlphaF(0.55);
      painter_.setPen(QPen(colour, 0.8));
    }
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
  }

  QPdfWriter& writer_;
  QPainter painter_;
  const report::ReportDocument& document_;
  std::string page_text_;
  QRectF page_, body_;
  int pages_begun_ = 0;
  int total_pages_ = 0;
};

}  // namespace

std::string Report_Pdf_Bytes(const report::ReportDocument& document, const std::string& page_text) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                     QPageLayout::Millimeter));
    writer.setTitle(Q(document.title + " - " + document.project_name));
    writer.setCreator(QStringLiteral("Quillmere"));
    const SplitDocument split = Split(document);
    QTextDocument text;
    QFont font("DejaVu Sans");
    font.setPointSizeF(9);
    text.setDefaultFont(font);
    text.setHtml(Q(report::Render_Html(split.text)));
    PdfPages pages(writer, document, page_text);
    pages.Draw(text, split.pictures);
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Status Write_Report_Pdf(const report::ReportDocument& document, const std::string& page_text,
                        const std::filesystem::path& path) {
  return Write_File_Atomically(path, Report_Pdf_Bytes(document, page_text));
}

}  // namespace qm::ui
