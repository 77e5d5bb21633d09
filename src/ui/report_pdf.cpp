#include "ui/report_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/i18n/ui_strings.h"
#include "core/platform/atomic_file.h"

namespace qm::ui {
namespace {

using report::ReportGraph;

constexpr int kResolution = 300;               // dots per inch of the PDF's device
constexpr double kHeaderHeightMm = 9;
constexpr double kFooterHeightMm = 8;

double Millimetres(double mm) { return mm / 25.4 * kResolution; }

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

enum class Style { Title, Subtitle, Heading, Body, Header, Cell, Key };

QFont Font_Of(Style style) {
  QFont font("DejaVu Sans");
  switch (style) {
    case Style::Title:
      font.setPointSizeF(16);
      font.setBold(true);
      break;
    case Style::Heading:
      font.setPointSizeF(12);
      font.setBold(true);
      break;
    case Style::Header:
      font.setPointSizeF(7.5);
      font.setBold(true);
      break;
    case Style::Cell:
    case Style::Key:
      font.setPointSizeF(7.5);
      break;
    case Style::Subtitle:
    case Style::Body:
      font.setPointSizeF(9);
      break;
  }
  return font;
}

QColor Ink_Of(Style style) {
  switch (style) {
    case Style::Title:
    case Style::Heading:
      return QColor(0x1f, 0x3f, 0x66);
    case Style::Subtitle:
      return QColor(0x60, 0x60, 0x60);
    default:
      return QColor(0x20, 0x20, 0x20);
  }
}

// One text placed on a page of the report's text part, with the box around it.
struct Piece {
  int page;
  QRectF box;
  QString text;
  Style style;
  bool framed = false;  // a table cell: a border, and for a header or key cell a fill
};

constexpr Qt::Alignment kTextFlags = Qt::AlignLeft | Qt::AlignTop;
constexpr int kWrapFlags = Qt::TextWordWrap | kTextFlags;

// Lays the text part out on pages of `body`: headings, paragraphs, lists and tables, a
// table row never split, a table's header repeated on each page it continues on.
class TextLayout {
 public:
  TextLayout(QPaintDevice& device, const QRectF& body) : device_(device), body_(body), y_(body.top()) {
    for (const Style style : {Style::Title, Style::Subtitle, Style::Heading, Style::Body, Style::Header, Style::Cell,
                              Style::Key}) {
      metrics_.emplace(style, QFontMetricsF(Font_Of(style), &device_));
    }
    padding_ = Millimetres(0.8);
  }

  void Title(const report::ReportDocument& document) {
    Paragraph(Q(document.title), Style::Title, body_.width());
    Paragraph(Q(document.project_name + " \u2014 " + document.date), Style::Subtitle, body_.width());
  }

  void Section(const report::ReportSection& section) {
    y_ += Millimetres(3);
    // A heading is never left alone at the foot of a page.
    Make_Room(Text_Height(Q(section.heading), Style::Heading, body_.width()) + Millimetres(12));
    Paragraph(Q(section.heading), Style::Heading, body_.width());
    y_ += Millimetres(1);
    for (const report::ReportBlock& block : section.blocks) {
      if (const auto* paragraph = std::get_if<report::ReportParagraph>(&block)) {
        Paragraph(Q(paragraph->text), Style::Body, body_.width());
      } else if (const auto* list = std::get_if<report::ReportList>(&block)) {
        for (const std::string& item : list->items) List_Item(Q(item));
      } else if (const auto* table = std::get_if<report::ReportTable>(&block)) {
        Table(*table);
      }
    }
  }

  int Pages() const { return page_ + 1; }
  const std::vector<Piece>& Pieces() const { return pieces_; }

 private:
  double Text_Height(const QString& text, Style style, double width) const {
    return metrics_.at(style).boundingRect(QRectF(0, 0, width, 1e9), kWrapFlags, text).height();
  }

  void Make_Room(double height) {
    if (y_ + height <= body_.bottom() || y_ <= body_.top()) return;
    ++page_;
    y_ = body_.top();
  }

  void Paragraph(const QString& text, Style style, double width, double indent = 0) {
    const double height = Text_Height(text, style, width - indent);
    Make_Room(height);
    pieces_.push_back({page_, QRectF(body_.left() + indent, y_, width - indent, height), text, style});
    y_ += height + Millimetres(1);
  }

  void List_Item(const QString& text) {
    const double indent = Millimetres(4);
    const double height = Text_Height(text, Style::Body, body_.width() - indent);
    Make_Room(height);
    pieces_.push_back({page_, QRectF(body_.left() + Millimetres(1), y_, indent, height), QStringLiteral("\u2022"),
                       Style::Body});
    pieces_.push_back({page_, QRectF(body_.left() + indent, y_, body_.width() - indent, height), text, Style::Body});
    y_ += height + Millimetres(0.5);
  }

  // Each column as wide as its widest text; when the table would be wider than the page,
  // the columns narrower than an even share keep their width and the others share the
  // rest in proportion.
  std::vector<double> Column_Widths(const report::ReportTable& table) const {
    const std::size_t columns = table.header.empty() ? 2 : table.header.size();
    std::vector<double> widths(columns, 0);
    const auto widen = [&](std::size_t column, const std::string& text, Style style) {
      if (column < columns) {
        widths[column] = std::max(widths[column], metrics_.at(style).horizontalAdvance(Q(text)) + 2 * padding_ + 1);
      }
    };
    for (std::size_t c = 0; c < table.header.size(); ++c) widen(c, table.header[c], Style::Header);
    for (const auto& row : table.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) widen(c, row[c], table.header.empty() && c == 0 ? Style::Key : Style::Cell);
    }
    std::vector<bool> fixed(columns, false);
    double remaining = body_.width();
    for (bool changed = true; changed;) {
      changed = false;
      const auto open = static_cast<double>(std::count(fixed.begin(), fixed.end(), false));
      for (std::size_t c = 0; c < columns && open > 0; ++c) {
        if (!fixed[c] && widths[c] <= remaining / open) {
          fixed[c] = true;
          remaining -= widths[c];
          changed = true;
        }
      }
    }
    double wide_total = 0;
    for (std::size_t c = 0; c < columns; ++c) wide_total += fixed[c] ? 0 : widths[c];
    for (std::size_t c = 0; c < columns; ++c) {
      if (!fixed[c]) widths[c] *= remaining / wide_total;
    }
    return widths;
  }

  // The height of a row: its tallest cell with the padding.
  double Row_Height(const std::vector<std::string>& cells, const std::vector<double>& widths, Style style,
                    bool key_value) const {
    double height = 0;
    for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
      height = std::max(height, Text_Height(Q(cells[c]), key_value && c == 0 ? Style::Key : style,
                                            widths[c] - 2 * padding_));
    }
    return height + 2 * padding_;
  }

  void Place_Row(const std::vector<std::string>& cells, const std::vector<double>& widths, Style style,
                 bool key_value, double height) {
    double x = body_.left();
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const QString text = c < cells.size() ? Q(cells[c]) : QString();
      pieces_.push_back({page_, QRectF(x, y_, widths[c], height), text, key_value && c == 0 ? Style::Key : style, true});
      x += widths[c];
    }
    y_ += height;
  }

  void Table(const report::ReportTable& table) {
    const std::vector<double> widths = Column_Widths(table);
    const bool key_value = table.header.empty();
    const double header_height = key_value ? 0 : Row_Height(table.header, widths, Style::Header, false);
    const auto place_header = [&] {
      if (!key_value) Place_Row(table.header, widths, Style::Header, false, header_height);
    };
    Make_Room(header_height + (table.rows.empty() ? 0 : Row_Height(table.rows[0], widths, Style::Cell, key_value)));
    place_header();
    for (const auto& row : table.rows) {
      const double height = Row_Height(row, widths, Style::Cell, key_value);
      const int page = page_;
      Make_Room(height);
      if (page_ != page) place_header();
      Place_Row(row, widths, Style::Cell, key_value, height);
    }
    y_ += Millimetres(2);
  }

  QPaintDevice& device_;
  QRectF body_;
  std::map<Style, QFontMetricsF> metrics_;
  double padding_ = 0;
  double y_;
  int page_ = 0;
  std::vector<Piece> pieces_;
};

class PdfPages {
 public:
  PdfPages(QPdfWriter& writer, const report::ReportDocument& document, std::string page_text)
      : writer_(writer), painter_(&writer), document_(document), page_text_(std::move(page_text)) {
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
    page_ = QRectF(0, 0, paint.width(), paint.height());
    body_ = page_.adjusted(0, Millimetres(kHeaderHeightMm), 0, -Millimetres(kFooterHeightMm));
  }

  void Draw() {
    TextLayout text(writer_, body_);
    text.Title(document_);
    std::vector<std::pair<std::string, const ReportGraph*>> pictures;
    for (const report::ReportSection& section : document_.sections) {
      const auto picture = std::find_if(section.blocks.begin(), section.blocks.end(), [](const report::ReportBlock& b) {
        return std::holds_alternative<ReportGraph>(b);
      });
      if (picture != section.blocks.end()) {
        pictures.emplace_back(section.heading, &std::get<ReportGraph>(*picture));
      } else {
        text.Section(section);
      }
    }
    total_pages_ = text.Pages();
    for (const auto& picture : pictures) total_pages_ += Picture_Pages(*picture.second);

    std::size_t next = 0;
    const std::vector<Piece>& pieces = text.Pieces();
    for (int page = 0; page < text.Pages(); ++page) {
      Begin_Page();
      for (; next < pieces.size() && pieces[next].page == page; ++next) Draw_Piece(pieces[next]);
    }
    for (const auto& [heading, graph] : pictures) {
      for (int page = 0; page < Picture_Pages(*graph); ++page) Draw_Picture_Page(heading, *graph, page);
    }
  }

 private:
  void Draw_Piece(const Piece& piece) {
    if (piece.framed) {
      const bool filled = piece.style == Style::Header || piece.style == Style::Key;
      painter_.setPen(QPen(QColor(0xb8, 0xc4, 0xd0), Millimetres(0.15)));
      painter_.setBrush(filled ? QColor(piece.style == Style::Header ? 0xe6edf5 : 0xf2f5f8) : QColor(Qt::white));
      painter_.drawRect(piece.box);
      painter_.setBrush(Qt::NoBrush);
    }
    painter_.setFont(Font_Of(piece.style));
    painter_.setPen(Ink_Of(piece.style));
    const double padding = piece.framed ? Millimetres(0.8) : 0;
    painter_.drawText(piece.box.adjusted(padding, padding, -padding, -padding), kWrapFlags, piece.text);
    if (piece.style == Style::Heading) {
      painter_.setPen(QPen(QColor(0x9f, 0xb3, 0xc8), Millimetres(0.2)));
      painter_.drawLine(piece.box.bottomLeft(), QPointF(body_.right(), piece.box.bottom()));
    }
  }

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
    PdfPages pages(writer, document, page_text);
    pages.Draw();
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Status Write_Report_Pdf(const report::ReportDocument& document, const std::string& page_text,
                        const std::filesystem::path& path) {
  return Write_File_Atomically(path, Report_Pdf_Bytes(document, page_text));
}

}  // namespace qm::ui
