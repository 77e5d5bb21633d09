#include "ui/report_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QPdfWriter>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/i18n/text_encoding.h"
#include "core/i18n/ui_strings.h"
#include "core/platform/atomic_file.h"
#include "core/report/report_page.h"

namespace qm::ui {
namespace {

using report::ReportGraph;

constexpr int kResolution = 300;  // dots per inch of the PDF's device

// Points of the report's page to dots of the device.
constexpr double Dots(double points) { return points / 72.0 * kResolution; }

// Characters the HTML report replaces are replaced here too.
QString Q(const std::string& text) {
  const std::string shown = Repair_For_Xml(text);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

enum class Style { Title, Subtitle, Heading, Body, Header, Cell, Key, PageMark, GraphCaption, GraphTitle, GraphLabel };
constexpr std::size_t kStyles = 11;

// The report's face at `points`, never smaller: the writer sets type in whole dots.
QFont Face(double points, bool bold) {
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(std::ceil(Dots(points))));
  font.setBold(bold);
  return font;
}

QFont Font_Of(Style style) {
  switch (style) {
    case Style::Title: return Face(report::kTitlePoints, true);
    case Style::Heading: return Face(report::kHeadingPoints, true);
    case Style::Header: return Face(report::kTablePoints, true);
    case Style::Key:
    case Style::Cell: return Face(report::kTablePoints, false);
    case Style::PageMark: return Face(report::kPageMarkPoints, false);
    case Style::GraphCaption: return Face(report::kGraphCaptionPoints, true);
    case Style::GraphTitle: return Face(report::kGraphTitlePoints, true);
    case Style::GraphLabel: return Face(report::kGraphLabelPoints, false);
    case Style::Subtitle:
    case Style::Body: break;
  }
  return Face(report::kBodyPoints, false);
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

// A style's face as the painter holds it (resolved against the device), which its texts
// are set in, with the metrics that every text set in it takes.
struct SetFace {
  QFont font;
  double leading = 0;
  double line_height = 0;
};

// How a text is set in its box: wrapped at the box's width from its top, or on lines
// of their own (only line ends break them) centred in the box's height.
enum class Setting { Wrapped, Centred };

constexpr int Flags_Of(Setting setting) {
  return setting == Setting::Wrapped ? Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop
                                     : Qt::AlignLeft | Qt::AlignVCenter;
}

// A text set once in a face and a width, into lines as the painter sets drawText(box,
// Flags_Of(setting), text) (line ends, carriage returns and tabs as it takes them, each
// line on a whole dot under the one before): its height lays the page out and the same
// lines are drawn, so that no text is shaped twice.
class SetText {
 public:
  SetText(const QString& text, const SetFace& face, const QPaintDevice& device, double width,
          Setting setting = Setting::Wrapped)
      : setting_(setting) {
    if (text.contains(QChar(0x9C))) {
      // The painter's mark between variants of a text: left to the painter.
      kept_ = text;
      height_ = QFontMetricsF(face.font, &device)
                    .boundingRect(QRectF(0, 0, width, 1e9), Flags_Of(setting), text)
                    .height();
      return;
    }
    if (text.isEmpty()) {
      height_ = face.line_height;
      return;
    }
    QString shown = text;
    for (QChar& c : shown) {
      if (c == u'\r' || c == u'\t') c = u' ';
      if (c == u'\n') c = QChar::LineSeparator;
    }
    layout_ = std::make_unique<QTextLayout>(shown, face.font, &device);
    layout_->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout_->setTextOption(option);
    const double leading = face.leading;
    double height = -leading;
    layout_->beginLayout();
    // The painter's width for lines that only line ends break.
    const double line_width = setting == Setting::Wrapped ? std::max(0.0, width) : 0x01000000;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
      line.setLineWidth(line_width);
      height = std::ceil(height + leading);
      line.setPosition(QPointF(0, height));
      height += line.ascent() + line.descent();
      natural_width_ = std::max(natural_width_, line.naturalTextWidth());
    }
    layout_->endLayout();
    height_ = height;
  }

  double Height() const { return height_; }

  // Whether the text is no wider than `width`, by what the painter's elision measures:
  // a text ending in blanks is never taken to fit, as its blanks are not in its width here.
  bool Fits(double width, const QString& text) const {
    return kept_.isEmpty() && natural_width_ <= width && !(text.isEmpty() || text.back().isSpace());
  }

  // In `box`, whose width is the one the text was set in; what does not fit is cut off.
  void Draw(QPainter& painter, const QRectF& box) const {
    if (!kept_.isEmpty()) {
      painter.drawText(box, Flags_Of(setting_), kept_);
      return;
    }
    if (!layout_) return;
    const QPointF at = box.topLeft() + QPointF(0, setting_ == Setting::Centred ? (box.height() - height_) / 2 : 0);
    const bool cut = !box.contains(QRectF(at, QSizeF(natural_width_, height_)));
    if (cut) {
      painter.save();
      painter.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < layout_->lineCount(); ++i) layout_->lineAt(i).draw(&painter, at);
    if (cut) painter.restore();
  }

 private:
  Setting setting_;
  double height_ = 0;
  double natural_width_ = 0;
  std::unique_ptr<QTextLayout> layout_;
  QString kept_;
};

using Text = std::shared_ptr<const SetText>;  // a table's header is drawn on every page it spans

// One text or piece of the picture placed on a page, with the box around it.
struct Piece {
  int page;
  QRectF box;
  Text text;
  Style style;
  bool framed = false;                // a table cell: a border, and for a header or key cell a fill
  const ReportGraph* graph = nullptr;  // a piece of the picture, drawn in `box`
};

// Lays the report out on pages of `body` as its pages were decided: a page ends at each
// page break and before a section that starts one; a table row, a list item and a piece
// of the picture are never split. Should a page still overflow, the block that does not
// fit goes to the next page. `faces` are the faces of each Style.
class Layout {
 public:
  Layout(const QPaintDevice& device, const std::array<SetFace, kStyles>& faces, const QRectF& body)
      : device_(device), faces_(faces), body_(body), y_(body.top()) {}

  void Title(const report::ReportDocument& document) {
    Paragraph(Q(document.title), Style::Title, Dots(report::kTitleGap));
    Paragraph(Q(document.project_name + " \u2014 " + document.date), Style::Subtitle, Dots(report::kSubtitleGap));
  }

  void Section(const report::ReportSection& section) {
    if (section.new_page) New_Page();
    y_ += y_ > body_.top() ? Dots(report::kSectionGap) : 0;
    Paragraph(Q(section.heading), Style::Heading, Dots(report::kHeadingGap));
    for (const report::ReportBlock& block : section.blocks) {
      if (const auto* paragraph = std::get_if<report::ReportParagraph>(&block)) {
        Paragraph(Q(paragraph->text), Style::Body, Dots(report::kParagraphGap));
      } else if (const auto* list = std::get_if<report::ReportList>(&block)) {
        for (const std::string& item : list->items) List_Item(Q(item));
        y_ += Dots(report::kBlockGap - report::kListItemGap);
      } else if (const auto* table = std::get_if<report::ReportTable>(&block)) {
        Table(*table);
      } else if (const auto* graph = std::get_if<ReportGraph>(&block)) {
        Picture(*graph);
      } else {
        New_Page();
      }
    }
  }

  int Pages() const { return page_ + 1; }
  const std::vector<Piece>& Pieces() const { return pieces_; }

 private:
  Text Set(const QString& text, Style style, double width) const {
    return std::make_shared<const SetText>(text, faces_[static_cast<std::size_t>(style)], device_, width);
  }

  void New_Page() {
    if (y_ <= body_.top()) return;
    ++page_;
    y_ = body_.top();
  }

  void Make_Room(double height) {
    if (y_ + height > body_.bottom()) New_Page();
  }

  void Paragraph(const QString& text, Style style, double gap) {
    Text set = Set(text, style, body_.width());
    const double height = set->Height();
    Make_Room(height);
    pieces_.push_back({page_, QRectF(body_.left(), y_, body_.width(), height), std::move(set), style});
    if (style == Style::Heading) heading_rules_.push_back({page_, y_ + height + Dots(1)});
    y_ += height + gap;
  }

  void List_Item(const QString& text) {
    const double indent = Dots(report::kListIndent);
    Text set = Set(text, Style::Body, body_.width() - indent);
    const double height = set->Height();
    Make_Room(height);
    if (!bullet_) bullet_ = Set(QStringLiteral("\u2022"), Style::Body, indent);
    pieces_.push_back({page_, QRectF(body_.left() + Dots(3), y_, indent, height), bullet_, Style::Body});
    pieces_.push_back({page_, QRectF(body_.left() + indent, y_, body_.width() - indent, height), std::move(set), Style::Body});
    y_ += height + Dots(report::kListItemGap);
  }

  void Picture(const ReportGraph& graph) {
    const double height = Dots(graph.height);
    Make_Room(height);
    pieces_.push_back({page_, QRectF(body_.left(), y_, Dots(graph.width), height), {}, Style::Body, false, &graph});
    y_ += height + Dots(report::kBlockGap);
  }

  // A row's texts, one for each column, set in the column's width inside the padding.
  struct Row {
    std::vector<Text> texts;
    double height;  // the tallest cell with the padding
  };

  Row Set_Row(const std::vector<std::string>& cells, const report::ReportTable& table, Style style) const {
    const bool key_value = table.header.empty();
    Row row{{}, 0};
    for (std::size_t c = 0; c < table.column_widths.size(); ++c) {
      const double width = Dots(table.column_widths[c]) - 2 * Dots(report::kCellPadding);
      const Style cell_style = key_value && c == 0 ? Style::Key : style;
      row.texts.push_back(Set(c < cells.size() ? Q(cells[c]) : QString(), cell_style, width));
      if (c < cells.size()) row.height = std::max(row.height, row.texts.back()->Height());
    }
    row.height = std::max(row.height + 2 * Dots(report::kCellPadding), style == Style::Header ? 0 : Dots(table.row_height));
    return row;
  }

  void Place_Row(const Row& row, const report::ReportTable& table, Style style) {
    const bool key_value = table.header.empty();
    double x = body_.left();
    for (std::size_t c = 0; c < table.column_widths.size(); ++c) {
      const double width = Dots(table.column_widths[c]);
      pieces_.push_back({page_, QRectF(x, y_, width, row.height), row.texts[c], key_value && c == 0 ? Style::Key : style, true});
      x += width;
    }
    y_ += row.height;
  }

  void Table(const report::ReportTable& table) {
    const Row header = table.header.empty() ? Row{{}, 0} : Set_Row(table.header, table, Style::Header);
    const auto place_header = [&] {
      if (!table.header.empty()) Place_Row(header, table, Style::Header);
    };
    std::vector<Row> rows;
    rows.reserve(table.rows.size());
    for (const auto& row : table.rows) rows.push_back(Set_Row(row, table, Style::Cell));
    Make_Room(header.height + (rows.empty() ? 0 : rows[0].height));
    place_header();
    for (const Row& row : rows) {
      const int page = page_;
      Make_Room(row.height);
      if (page_ != page) place_header();
      Place_Row(row, table, Style::Cell);
    }
    y_ += Dots(report::kBlockGap);
  }

 public:
  struct Rule {
    int page;
    double y;
  };
  const std::vector<Rule>& Heading_Rules() const { return heading_rules_; }

 private:
  const QPaintDevice& device_;
  const std::array<SetFace, kStyles>& faces_;
  QRectF body_;
  double y_;
  Text bullet_;
  int page_ = 0;
  std::vector<Piece> pieces_;
  std::vector<Rule> heading_rules_;
};

class PdfPages {
 public:
  PdfPages(QPdfWriter& writer, const report::ReportDocument& document)
      : writer_(writer), painter_(&writer), document_(document) {
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
    body_ = QRectF(0, 0, paint.width(), paint.height());
  }

  void Draw() {
    for (std::size_t style = 0; style < faces_.size(); ++style) {
      painter_.setFont(Font_Of(static_cast<Style>(style)));
      const QFontMetricsF metrics(painter_.font(), &writer_);
      faces_[style] = {painter_.font(), metrics.leading(), metrics.height()};
    }
    Layout layout(writer_, faces_, body_);
    layout.Title(document_);
    for (const report::ReportSection& section : document_.sections) layout.Section(section);
    total_pages_ = layout.Pages();
    std::size_t next = 0;
    std::size_t next_rule = 0;
    const std::vector<Piece>& pieces = layout.Pieces();
    const auto& rules = layout.Heading_Rules();
    for (int page = 0; page < total_pages_; ++page) {
      Begin_Page(page);
      std::size_t end = next;
      while (end < pieces.size() && pieces[end].page == page) ++end;
      Draw_Frames(pieces, next, end);
      for (; next < end; ++next) Draw_Piece(pieces[next]);
      painter_.setPen(QPen(QColor(0x9f, 0xb3, 0xc8), Dots(0.75)));
      for (; next_rule < rules.size() && rules[next_rule].page == page; ++next_rule) {
        painter_.drawLine(QPointF(body_.left(), rules[next_rule].y), QPointF(body_.right(), rules[next_rule].y));
      }
    }
  }

 private:
  // The boxes of a page's table cells, before any text: cells only touch at their
  // borders, so one pen for all of them and a fill only where it changes.
  void Draw_Frames(const std::vector<Piece>& pieces, std::size_t begin, std::size_t end) {
    static const QBrush kHeaderFill(QColor(0xe6edf5)), kKeyFill(QColor(0xf2f5f8)), kCellFill(Qt::white);
    bool pen_set = false;
    for (std::size_t i = begin; i < end; ++i) {
      const Piece& piece = pieces[i];
      if (!piece.framed) continue;
      if (!pen_set) painter_.setPen(QPen(QColor(0xb8, 0xc4, 0xd0), Dots(0.75)));
      pen_set = true;
      painter_.setBrush(piece.style == Style::Header ? kHeaderFill : piece.style == Style::Key ? kKeyFill : kCellFill);
      painter_.drawRect(piece.box);
    }
    painter_.setBrush(Qt::NoBrush);
  }

  void Draw_Piece(const Piece& piece) {
    if (piece.graph != nullptr) {
      Draw_Graph(*piece.graph, piece.box.topLeft());
      return;
    }
    painter_.setFont(faces_[static_cast<std::size_t>(piece.style)].font);
    painter_.setPen(Ink_Of(piece.style));
    const double padding = piece.framed ? Dots(report::kCellPadding) : 0;
    piece.text->Draw(painter_, piece.box.adjusted(padding, padding, -padding, -padding));
  }

  // The page's header (the project and its site, the date) and footer ("Page n of m"), in
  // the page's margins.
  void Begin_Page(int page) {
    if (page > 0) writer_.newPage();
    painter_.setFont(Font_Of(Style::PageMark));
    painter_.setPen(QColor(0x5a, 0x5a, 0x5a));
    const double mark_height = Dots(report::kPageMarkPoints * 2);
    const QRectF header(body_.left(), body_.top() - mark_height - Dots(6), body_.width(), mark_height);
    painter_.drawText(header, Qt::AlignLeft | Qt::AlignBottom, Q(document_.page_header));
    painter_.drawText(header, Qt::AlignRight | Qt::AlignBottom, Q(document_.date));
    const QRectF footer(body_.left(), body_.bottom() + Dots(6), body_.width(), mark_height);
    painter_.drawText(footer, Qt::AlignHCenter | Qt::AlignTop,
                      Q(Fill_Numbers(document_.page_footer, {page + 1, total_pages_})));
  }

  // The piece of the picture with its top left corner at `origin`; its lengths are points.
  void Draw_Graph(const ReportGraph& graph, QPointF origin) {
    const auto at = [&](double x, double y) { return origin + QPointF(Dots(x), Dots(y)); };
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setFont(Face_Of(Style::GraphCaption).font);
    painter_.setPen(QColor(0x1f, 0x3f, 0x66));
    painter_.drawText(at(graph.column_x[0], report::kGraphCaptionBaseline), Q(graph.caption));
    painter_.setFont(Face_Of(Style::GraphTitle).font);
    painter_.setPen(QColor(0x20, 0x20, 0x20));
    for (std::size_t column = 0; column < graph.column_titles.size(); ++column) {
      painter_.drawText(at(graph.column_x[column], report::kGraphTitleBaseline), Q(graph.column_titles[column]));
    }
    for (const ReportGraph::Edge& edge : graph.edges) Draw_Edge(graph, edge, at);
    painter_.setFont(Face_Of(Style::GraphLabel).font);
    static const QColor kFill[] = {QColor(0xe0, 0xf0, 0xff), QColor(0xe8, 0xf6, 0xe0), QColor(0xff, 0xf3, 0xd6)};
    static const QColor kStroke[] = {QColor(0x3f, 0x74, 0xad), QColor(0x4f, 0x8a, 0x35), QColor(0xa8, 0x80, 0x1f)};
    for (const ReportGraph::Node& node : graph.nodes) {
      const int column = static_cast<int>(node.column);
      QPen pen(node.muted ? QColor(0x8a, 0x8a, 0x8a) : kStroke[column], Dots(node.repeated ? 1.2 : 0.8));
      if (node.muted || node.repeated) pen.setStyle(Qt::DashLine);
      painter_.setPen(pen);
      painter_.setBrush(node.muted ? QColor(0xee, 0xee, 0xee) : kFill[column]);
      const QRectF box(at(node.x, node.y), QSizeF(Dots(node.width), Dots(node.height)));
      painter_.drawRoundedRect(box, Dots(3), Dots(3));
      painter_.setPen(QColor(0x20, 0x20, 0x20));
      const QRectF text_box = box.adjusted(Dots(report::kGraphLabelInset), 0, -Dots(2), 0);
      Label(Q(node.label), text_box.width()).Draw(painter_, text_box);
    }
    painter_.setBrush(Qt::NoBrush);
  }

  // A label of the picture on one line, as the painter draws the text that elidedText()
  // gives for `width`: the text itself where it fits, else cut with an ellipsis.
  SetText Label(const QString& text, double width) const {
    const SetFace& face = Face_Of(Style::GraphLabel);
    SetText whole(text, face, writer_, width, Setting::Centred);
    if (whole.Fits(width, text)) return whole;
    const QString elided = QFontMetricsF(face.font, &writer_).elidedText(text, Qt::ElideRight, width);
    return SetText(elided, face, writer_, width, Setting::Centred);
  }

  const SetFace& Face_Of(Style style) const { return faces_[static_cast<std::size_t>(style)]; }

  template <typename At>
  void Draw_Edge(const ReportGraph& graph, const ReportGraph::Edge& edge, const At& at) {
    const ReportGraph::Node& from = graph.nodes[edge.from];
    const ReportGraph::Node& to = graph.nodes[edge.to];
    const double x1 = from.x + from.width;
    const double y1 = from.y + from.height / 2;
    const double y2 = to.y + to.height / 2;
    QPainterPath path(at(x1, y1));
    if (edge.chain) {
      const double bow = report::Chain_Bow(y1, y2);
      path.cubicTo(at(x1 + bow, y1), at(x1 + bow, y2), at(x1, y2));
      painter_.setPen(QPen(QColor(0x8a, 0x3a, 0x8a), Dots(0.9), Qt::DashLine));
    } else {
      const double middle = (x1 + to.x) / 2;
      path.cubicTo(at(middle, y1), at(middle, y2), at(to.x, y2));
      const bool to_target = to.column == ReportGraph::Column::Target;
      painter_.setPen(QPen(to_target ? QColor(0xa8, 0x80, 0x1f) : QColor(0x3f, 0x74, 0xad), Dots(0.9)));
    }
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
  }

  QPdfWriter& writer_;
  QPainter painter_;
  const report::ReportDocument& document_;
  QRectF body_;
  int total_pages_ = 0;
  std::array<SetFace, kStyles> faces_;  // by Style
};

}  // namespace

std::string Report_Pdf_Bytes(const report::ReportDocument& document) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(report::kSideMarginMm, report::kTopMarginMm, report::kSideMarginMm,
                                               report::kBottomMarginMm),
                                     QPageLayout::Millimeter));
    writer.setTitle(Q(document.title + " - " + document.project_name));
    writer.setCreator(QStringLiteral("Quillmere"));
    PdfPages pages(writer, document);
    pages.Draw();
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Status Write_Report_Pdf(const report::ReportDocument& document, const std::filesystem::path& path) {
  return Write_File_Atomically(path, Report_Pdf_Bytes(document));
}

}  // namespace qm::ui
