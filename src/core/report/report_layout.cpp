#include "core/report/report_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "core/report/report_page.h"

namespace qm::report {
namespace {

// The advance of each printable ASCII character (32 to 126) in the report's face, DejaVu
// Sans, regular and bold, in thousandths of the type size; any other character is
// reckoned a whole size wide (no wider one occurs in the report's texts), and every
// width a little wider still, for the rounding of either face's renderer.
constexpr std::array<short, 95> kRegularAdvance{
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838,
};
constexpr std::array<short, 95> kBoldAdvance{
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365,
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580,
    1000, 774, 762, 734, 830, 683, 683, 821, 837, 372, 372, 775, 637, 995, 837, 850,
    733, 850, 770, 720, 682, 812, 774, 1103, 771, 724, 725, 457, 365, 457, 838, 500,
    500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665, 343, 1042, 712, 687,
    716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838,
};
constexpr double kOtherAdvance = 1000;
constexpr double kWidestBoldAdvance = 1103;  // no byte of either face is wider
static_assert(*std::max_element(kBoldAdvance.begin(), kBoldAdvance.end()) == kWidestBoldAdvance);
static_assert(*std::max_element(kRegularAdvance.begin(), kRegularAdvance.end()) <= kOtherAdvance);
constexpr double kWidthMargin = 1.06;
constexpr double kPageBudget = kBodyHeight - 6;
constexpr double kCellBorder = 1;
constexpr double kCellFrame = 2 * kCellPadding + kCellBorder;  // padding and border across a cell

// The advance of every byte in thousandths of the type size, for a face: a character's
// trailing bytes have none, any other byte beyond printable ASCII is a whole size; a blank
// and a line end, which end a word, are marked kWordEnd. Whole thousandths add up exactly,
// so a sum is the same in whichever order it is taken.
constexpr int kWordEnd = -1;
using ByteAdvances = std::array<int, 256>;

constexpr ByteAdvances Byte_Advances(const std::array<short, 95>& printable, bool word_ends) {
  ByteAdvances advances{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte >= 32 && byte <= 126) {
      advances[byte] = printable[byte - 32];
    } else {
      advances[byte] = (byte & 0xC0) == 0x80 ? 0 : static_cast<int>(kOtherAdvance);
    }
  }
  if (word_ends) advances[' '] = advances['\n'] = kWordEnd;
  return advances;
}

struct Face {
  ByteAdvances advance, word_advance;  // the second with the word ends marked
};
constexpr Face kRegular{Byte_Advances(kRegularAdvance, false), Byte_Advances(kRegularAdvance, true)};
constexpr Face kBold{Byte_Advances(kBoldAdvance, false), Byte_Advances(kBoldAdvance, true)};

const Face& Face_Of(bool bold) { return bold ? kBold : kRegular; }

int Advance(char c, const Face& face) { return face.advance[static_cast<unsigned char>(c)]; }

double Scaled(double thousandths, double points) { return thousandths / 1000 * points * kWidthMargin; }

// The reckoned width of `text` on one line.
double Text_Width(std::string_view text, double points, bool bold) {
  const Face& face = Face_Of(bold);
  long long thousandths = 0;
  for (const char c : text) thousandths += Advance(c, face);
  return Scaled(static_cast<double>(thousandths), points);
}

// Calls `word` with the advance (thousandths of the size) of each word of `text`, split at
// blanks and line ends, and the blank or line end after it ('\0' after the last).
template <typename Word>
void For_Each_Word(std::string_view text, const Face& face, const Word& word) {
  long long thousandths = 0;
  for (const char c : text) {
    const int advance = face.word_advance[static_cast<unsigned char>(c)];
    if (advance == kWordEnd) {
      word(thousandths, c);
      thousandths = 0;
    } else {
      thousandths += advance;
    }
  }
  word(thousandths, '\0');
}

// A text no wider on one line than `one_line` (or its bound) takes one line when that fits
// `width` with a margin for the rounding of the sums in Wrapped_Lines.
bool Surely_One_Line(double one_line, bool line_end, double width) { return !line_end && one_line <= width * (1 - 1e-9); }

// Lines of the words that `for_each_word` gives (as For_Each_Word gives them) wrapped at
// blanks into `width`, as a browser or Qt wraps them (a word longer than a line has a
// line of its own, broken where it must be).
template <typename ForEachWord>
int Wrapped_Lines(const ForEachWord& for_each_word, double width, double points, bool bold) {
  const double blank = Text_Width(" ", points, bold);
  int lines = 1;
  double used = 0;
  for_each_word([&](long long thousandths, char after) {
    const double word = Scaled(static_cast<double>(thousandths), points);
    if (used > 0 && used + blank + word > width) {
      ++lines;
      used = 0;
    }
    if (used > 0) used += blank;
    if (used == 0 && word > width) {
      lines += static_cast<int>(std::ceil(word / width)) - 1;
      used = std::fmod(word, width);
    } else {
      used += word;
    }
    if (after == '\n') {
      ++lines;
      used = 0;
    }
  });
  return lines;
}

int Lines(std::string_view text, double width, double points, bool bold) {
  // Every byte reckoned the widest character, the bound of the text's width needs no sums.
  const double widest = bold ? kWidestBoldAdvance : kOtherAdvance;
  const double bound = Scaled(static_cast<double>(text.size()) * widest, points);
  if (Surely_One_Line(bound, text.find('\n') != std::string_view::npos, width)) return 1;
  return Wrapped_Lines([&](const auto& word) { For_Each_Word(text, Face_Of(bold), word); }, width, points, bold);
}

// A table's texts measured once, for its column widths and then its rows' heights: each
// cell's words in a row of all the table's words.
class MeasuredTable {
 public:
  explicit MeasuredTable(const ReportTable& table) : key_value_(table.header.empty()) {
    // A cell has at most a word more than its bytes: room for all is made once.
    std::size_t cells = table.header.size(), bytes = Bytes_Of(table.header);
    for (const std::vector<std::string>& row : table.rows) {
      cells += row.size();
      bytes += Bytes_Of(row);
    }
    cells_.reserve(cells);
    words_ = std::make_unique_for_overwrite<Word[]>(bytes + cells);
    row_starts_.reserve(table.rows.size() + 2);
    Measure_Row(table.header, true);
    for (const std::vector<std::string>& row : table.rows) Measure_Row(row, false);
    row_starts_.push_back(cells_.size());
  }

  std::size_t Rows() const { return row_starts_.size() - 1; }  // the header's first
  std::size_t Cells_In(std::size_t row) const { return row_starts_[row + 1] - row_starts_[row]; }
  bool Bold(std::size_t row, std::size_t column) const { return row == 0 || (key_value_ && column == 0); }

  // What a column needs for a cell: room for all of it on one line (natural) and for its
  // widest word unbroken (least), padding and border included.
  double Natural(std::size_t row, std::size_t column) const { return Cell(row, column).natural; }
  double Least(std::size_t row, std::size_t column) const { return Cell(row, column).least; }

  int Lines(std::size_t row, std::size_t column, double width) const {
    const CellWords& cell = Cell(row, column);
    const bool bold = Bold(row, column);
    if (Surely_One_Line(cell.natural - kCellFrame, cell.line_end, width)) return 1;
    const auto for_each_word = [&](const auto& word) {
      for (const Word* w = &words_[cell.first]; w != &words_[cell.last]; ++w) word(w->thousandths, w->after);
    };
    return Wrapped_Lines(for_each_word, width, kTablePoints, bold);
  }

 private:
  struct Word {
    int thousandths;  // whole, as For_Each_Word sums them
    char after;
  };
  struct CellWords {
    std::size_t first, last;  // in words_
    bool line_end;
    double natural, least;
  };

  const CellWords& Cell(std::size_t row, std::size_t column) const { return cells_[row_starts_[row] + column]; }

  static std::size_t Bytes_Of(const std::vector<std::string>& cells) {
    std::size_t bytes = 0;
    for (const std::string& cell : cells) bytes += cell.size();
    return bytes;
  }

  void Measure_Row(const std::vector<std::string>& cells, bool header) {
    row_starts_.push_back(cells_.size());
    for (std::size_t c = 0; c < cells.size(); ++c) Measure_Cell(cells[c], header || (key_value_ && c == 0));
  }

  void Measure_Cell(std::string_view text, bool bold) {
    // Whole thousandths add up exactly, and the widest word scaled is the widest of the
    // words scaled: the scaling is done once.
    const Face& face = Face_Of(bold);
    CellWords cell{word_count_, 0, false, 0, 0};
    long long whole = 0, widest = 0;
    For_Each_Word(text, face, [&](long long word, char after) {
      words_[word_count_++] = {static_cast<int>(word), after};
      whole += word + (after == '\0' ? 0 : Advance(after, face));
      widest = std::max(widest, word);
      cell.line_end = cell.line_end || after == '\n';
    });
    cell.last = word_count_;
    cell.natural = Scaled(static_cast<double>(whole), kTablePoints) + kCellFrame;
    cell.least = Scaled(static_cast<double>(widest), kTablePoints) + kCellFrame;
    cells_.push_back(cell);
  }

  bool key_value_;
  std::unique_ptr<Word[]> words_;
  std::size_t word_count_ = 0;
  std::vector<CellWords> cells_;
  std::vector<std::size_t> row_starts_;
};

// Each column as wide as its widest text when the table fits the page so; otherwise every
// column holds its widest word and the room left is shared in proportion to what each
// column's widest text needs beyond that. A table with rows to write in fills the page.
std::vector<double> Column_Widths(const ReportTable& table, const MeasuredTable& measured) {
  const std::size_t columns = table.header.empty() ? 2 : table.header.size();
  std::vector<double> natural(columns, 0), least(columns, 0);
  for (std::size_t row = 0; row < measured.Rows(); ++row) {
    for (std::size_t c = 0; c < measured.Cells_In(row) && c < columns; ++c) {
      natural[c] = std::max(natural[c], measured.Natural(row, c));
      least[c] = std::max(least[c], measured.Least(row, c));
    }
  }
  double natural_total = 0, least_total = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    natural_total += natural[c];
    least_total += least[c];
  }
  if (natural_total <= kBodyWidth && table.row_height == 0) return natural;
  if (natural_total <= kBodyWidth) {
    for (double& width : natural) width *= kBodyWidth / natural_total;
    return natural;
  }
  std::vector<double> widths = least;
  const double room = std::max(0.0, kBodyWidth - least_total);
  for (std::size_t c = 0; c < columns; ++c) widths[c] += room * (natural[c] - least[c]) / (natural_total - least_total);
  return widths;
}

// The height of the header (row 0 of `measured`) or of a row, in the table's column widths.
double Row_Height(const MeasuredTable& measured, std::size_t row, const ReportTable& table) {
  int lines = 0;
  for (std::size_t c = 0; c < measured.Cells_In(row) && c < table.column_widths.size(); ++c) {
    lines = std::max(lines, measured.Lines(row, c, table.column_widths[c] - 2 * kCellPadding - kCellBorder));
  }
  const double height = lines * kTablePoints * kLineSpacing;
  return std::max(height + 2 * kCellPadding + kCellBorder, row == 0 ? 0 : table.row_height);
}

// A table's column widths set, and the heights of its header (none without one) and rows.
struct TableHeights {
  double header = 0;
  std::vector<double> rows;
};

TableHeights Lay_Out_Table(ReportTable& table) {
  const MeasuredTable measured(table);
  table.column_widths = Column_Widths(table, measured);
  TableHeights heights;
  if (!table.header.empty()) heights.header = Row_Height(measured, 0, table);
  heights.rows.reserve(table.rows.size());
  for (std::size_t row = 1; row < measured.Rows(); ++row) heights.rows.push_back(Row_Height(measured, row, table));
  return heights;
}

double Heading_Height(const std::string& heading) {
  return kSectionGap + Reckoned_Text_Height(heading, kBodyWidth, kHeadingPoints, true) + kHeadingGap;
}

double Paragraph_Height(const std::string& text) {
  return Reckoned_Text_Height(text, kBodyWidth, kBodyPoints, false) + kParagraphGap;
}

double List_Item_Height(const std::string& text) {
  return Reckoned_Text_Height(text, kBodyWidth - kListIndent, kBodyPoints, false) + kListItemGap;
}

class Pages {
 public:
  explicit Pages(double used) : y_(used) {}

  // Room for the heading and the first line on this page, else a break before the section.
  void Section(ReportSection& section) {
    const double heading = Heading_Height(section.heading);
    // The first table's layout is kept for placing it.
    std::optional<TableHeights> first_table;
    if (auto* table = section.blocks.empty() ? nullptr : std::get_if<ReportTable>(&section.blocks.front())) {
      first_table = Lay_Out_Table(*table);
    }
    const double first = section.blocks.empty() ? 0 : First_Height(section.blocks.front(), first_table);
    if (section.new_page || (y_ > 0 && y_ + heading + first > kPageBudget)) {
      section.new_page = y_ > 0 || section.new_page;
      y_ = 0;
    }
    y_ += heading;
    std::vector<ReportBlock> blocks;
    for (ReportBlock& block : section.blocks) Place(std::move(block), blocks, std::exchange(first_table, std::nullopt));
    section.blocks = std::move(blocks);
  }

 private:
  static double First_Height(const ReportBlock& block, const std::optional<TableHeights>& table) {
    if (const auto* paragraph = std::get_if<ReportParagraph>(&block)) return Paragraph_Height(paragraph->text);
    if (const auto* list = std::get_if<ReportList>(&block)) return list->items.empty() ? 0 : List_Item_Height(list->items[0]);
    if (table) return table->header + (table->rows.empty() ? 0 : table->rows[0]);
    if (const auto* graph = std::get_if<ReportGraph>(&block)) return graph->height + kBlockGap;
    return 0;
  }

  bool Fits(double height) const { return y_ + height <= kPageBudget || y_ == 0; }

  void Break(std::vector<ReportBlock>& out) {
    out.emplace_back(ReportPageBreak{});
    y_ = 0;
  }

  // `block` placed after what is in `out`; a table with its layout when it has been laid out.
  void Place(ReportBlock&& block, std::vector<ReportBlock>& out, std::optional<TableHeights> table_heights) {
    if (auto* paragraph = std::get_if<ReportParagraph>(&block)) {
      const double height = Paragraph_Height(paragraph->text);
      if (!Fits(height)) Break(out);
      y_ += height;
      out.push_back(std::move(block));
    } else if (auto* list = std::get_if<ReportList>(&block)) {
      Place_List(std::move(*list), out);
    } else if (auto* table = std::get_if<ReportTable>(&block)) {
      if (!table_heights) table_heights = Lay_Out_Table(*table);
      Place_Table(std::move(*table), *table_heights, out);
    } else if (auto* graph = std::get_if<ReportGraph>(&block)) {
      const double height = graph->height + kBlockGap;
      if (!Fits(height)) Break(out);
      y_ += height;
      out.push_back(std::move(block));
    } else {
      y_ = 0;
      out.push_back(std::move(block));
    }
  }

  void Place_List(ReportList&& list, std::vector<ReportBlock>& out) {
    ReportList part;
    for (std::string& item : list.items) {
      const double height = List_Item_Height(item);
      if (!Fits(height)) {
        if (!part.items.empty()) out.emplace_back(std::move(part));
        part = {};
        Break(out);
      }
      y_ += height;
      part.items.push_back(std::move(item));
    }
    if (!part.items.empty()) out.emplace_back(std::move(part));
    y_ += kBlockGap - kListItemGap;
  }

  void Place_Table(ReportTable&& table, const TableHeights& heights, std::vector<ReportBlock>& out) {
    const auto empty_part = [&] { return ReportTable{table.header, {}, table.column_widths, table.row_height}; };
    ReportTable part = empty_part();
    y_ += heights.header;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
      if (!Fits(heights.rows[row])) {
        if (!part.rows.empty()) out.emplace_back(std::exchange(part, empty_part()));
        Break(out);
        y_ += heights.header;
      }
      y_ += heights.rows[row];
      part.rows.push_back(std::move(table.rows[row]));
    }
    out.emplace_back(std::move(part));
    y_ += kBlockGap;
  }

  double y_;
};

}  // namespace

double Reckoned_Text_Width(std::string_view text, double points, bool bold) { return Text_Width(text, points, bold); }

double Reckoned_Text_Height(std::string_view text, double width, double points, bool bold) {
  return Lines(text, width, points, bold) * points * kLineSpacing;
}

int Decided_Pages(const ReportDocument& document) {
  int pages = 1;
  for (const ReportSection& section : document.sections) {
    pages += section.new_page ? 1 : 0;
    for (const ReportBlock& block : section.blocks) pages += std::holds_alternative<ReportPageBreak>(block) ? 1 : 0;
  }
  return pages;
}

void Paginate(ReportDocument& document) {
  Pages pages(kTitlePoints * kLineSpacing + kTitleGap + kBodyPoints * kLineSpacing + kSubtitleGap);
  for (ReportSection& section : document.sections) pages.Section(section);
}

}  // namespace qm::report
