#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dali/dali_tables.h"
#include "core/report/report_page.h"

namespace qm::report {

// One piece of the picture of a project's rules: inputs (the rules) on the left, the
// function rules they reach in the middle, the DALI targets those drive on the right,
// laid out here so that the HTML and the PDF draw the same picture. A piece is as wide
// as a page's body and never taller than one, so that no page break cuts a box.
// Coordinates in points, y downwards; text is set at kGraphLabelPoints.
struct ReportGraph {
  enum class Column { Input, Function, Target };
  struct Node {
    Column column;
    std::string label;
    double x, y, width, height;
    bool muted = false;     // an input whose rule is not enabled
    bool repeated = false;  // a function drawn in more than one piece
  };
  // From the right edge of `from` to the left edge of `to`; a chain edge (one function to
  // its next) runs between two nodes of the function column, along their right edges.
  struct Edge {
    std::size_t from, to;
    bool chain;
  };

  std::string caption;  // "Part 2 of 9"
  double width = 0, height = 0;
  std::array<std::string, 3> column_titles;
  std::array<double, 3> column_x{};  // left edge of each column's nodes
  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

inline constexpr double kGraphCaptionBaseline = 11;
inline constexpr double kGraphTitleBaseline = 26;
inline constexpr double kGraphCaptionPoints = 9;
inline constexpr double kGraphTitlePoints = 8.5;
inline constexpr double kGraphLabelPoints = 8;
inline constexpr double kGraphLabelInset = 4;  // from a box's left edge to its label
// Rows of boxes a piece holds at most, so that it fits one page with room to spare.
inline constexpr int kGraphRowsPerPiece = 32;

// How far a chain's curve bows out right of the function column: more for a longer jump,
// never past the gap before the targets.
inline double Chain_Bow(double y1, double y2) { return 10 + std::min(20.0, std::abs(y2 - y1) / 12); }

// The texts a piece is labelled with, in the report's language.
struct GraphTexts {
  std::array<std::string, 3> column_titles;
  std::string channel;   // "ch", before a rule's channel number
  std::string instance;  // "inst", before its instance
  std::string off;       // after the label of a rule that is not enabled
  std::string caption;   // "Part %d of %d"
};

// The function row a rule's Function cell ("3 - Hall up") or a function's Next Function
// cell ("3") names: the whole number before the first blank, when rows 1 to
// `functions_in_use` hold it; nothing for 0, any other text or a row not in use.
std::optional<int> Function_Row_Named(std::string_view cell, int functions_in_use);

// The DALI target a function drives, named as the converter reads its Channel cell: an
// empty cell or a text that names no channel drives the channel it is read as.
std::string Target_Of_Channel(std::string_view cell);

// The picture in pieces. Every rule up to the first blank Dev/Sen cell is an input
// ("R12 Push Button ch 5 / inst 2"), joined to the function its Function cell names;
// every function rule in use ("F3 Toggle — hall lamps") is joined to the function its
// Next Function names and to the target its Channel drives. A label too long for its box
// is cut, with an ellipsis. Inputs whose functions
// are linked (directly or through chains) stay in one piece while they fit; a group too
// large for one piece is split by inputs, and a function that falls in more than one
// piece is drawn in each, marked `repeated`. Functions no input reaches are drawn too.
std::vector<ReportGraph> Lay_Out_Graph(const dali::DaliTables& tables, const GraphTexts& texts);

}  // namespace qm::report
