#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dali/dali_tables.h"

namespace qm::report {

// The picture of a project's rules: the inputs of the enabled rules on the left, the
// function rules in the middle, the DALI targets on the right, laid out here so that the
// HTML and the PDF draw the same picture. Coordinates in points, y downwards.
struct ReportGraph {
  enum class Column { Input, Function, Target };
  struct Node {
    Column column;
    std::string label;
    double x, y, width, height;
  };
  // From the right edge of `from` to the left edge of `to`; a chain edge (one function to
  // its next) runs between two nodes of the function column, along their right edges.
  struct Edge {
    std::size_t from, to;
    bool chain;
  };

  double width = 0, height = 0;
  std::array<std::string, 3> column_titles;
  std::array<double, 3> column_x{};  // left edge of each column's nodes
  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

inline constexpr double kGraphTitleHeight = 24;

// The function row a rule's Function cell ("3 - Hall up") or a function's Next Function
// cell ("3") names: the whole number before the first blank, when rows 1 to
// `functions_in_use` hold it; nothing for 0, any other text or a row not in use.
std::optional<int> Function_Row_Named(std::string_view cell, int functions_in_use);

// A node's label is cut to kMaxLabelCharacters characters (an ellipsis at the end), so
// that it fits its box in any face.
inline constexpr std::size_t kMaxLabelCharacters = 36;

// The enabled rules up to the first blank Dev/Sen cell, each an input joined to the
// function its Function cell names; every function rule in use, joined to the function its
// Next Function names and to the target its Channel names. References to rows that are
// not in use are left out.
ReportGraph Lay_Out_Graph(const dali::DaliTables& tables, const std::array<std::string, 3>& column_titles);

}  // namespace qm::report
