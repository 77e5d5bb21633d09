#include "core/report/report_graph.h"

#include <algorithm>
#include <bitset>
#include <limits>
#include <numeric>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/i18n/ui_strings.h"
#include "core/report/report_layout.h"
#include "core/vocabulary/dali_vocabulary.h"

namespace qm::report {
namespace {

using text::Trim;

using Column = ReportGraph::Column;

// The three columns across the page's body: the targets' labels are short.
constexpr double kMargin = 4;
constexpr std::array<double, 3> kColumnWidth{200, 170, 80};
constexpr std::array<double, 2> kColumnGap{24, 30};  // the second holds the chains' bows too
constexpr double kNodeTop = 34;
constexpr double kNodeHeight = 15;
constexpr double kNodePitch = 20;

static_assert(kMargin + kColumnWidth[0] + kColumnGap[0] + kColumnWidth[1] + kColumnGap[1] + kColumnWidth[2] <=
              kBodyWidth);
static_assert(kNodeTop + kGraphRowsPerPiece * kNodePitch + kMargin < kBodyHeight - 40);

constexpr std::array<double, 3> kColumnX{kMargin, kMargin + kColumnWidth[0] + kColumnGap[0],
                                         kMargin + kColumnWidth[0] + kColumnGap[0] + kColumnWidth[1] + kColumnGap[1]};

bool Starts_Character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The start of `label` past which nothing can fit `room`: widths add up character by
// character, so a label of megabytes is cut in one pass before it is cut to its box.
std::string Start_That_May_Fit(const std::string& label, double room) {
  double width = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (Starts_Character(label[i]) && width > room) return label.substr(0, i);
    width += Reckoned_Text_Width(std::string_view(label).substr(i, 1), kGraphLabelPoints, false);
  }
  return label;
}

// The label cut (an ellipsis at the end) so that it fits a box of `column`, with `mark`
// after it.
std::string Fit_Label(std::string label, std::size_t column, std::string_view mark = {}) {
  const double room = kColumnWidth[column] - 2 * kGraphLabelInset;
  const auto fits = [&](const std::string& text) { return Reckoned_Text_Width(text, kGraphLabelPoints, false) <= room; };
  const std::size_t label_size = label.size();
  label += mark;
  if (fits(label)) return label;
  label.resize(label_size);
  std::string cut = Start_That_May_Fit(label, room);
  const auto cut_with_mark = [&] { return std::string(cut).append("\u2026").append(mark); };
  while (!cut.empty() && !fits(cut_with_mark())) {
    while (!cut.empty() && !Starts_Character(cut.back())) cut.pop_back();  // a character's trailing bytes
    if (!cut.empty()) cut.pop_back();
  }
  return cut_with_mark();
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  std::size_t size = parts.size();
  for (const std::string_view part : parts) size += part.size();
  out.reserve(size);
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

struct Input {
  std::string label;
  bool enabled;
  std::optional<int> function;
};

// Function rows (1 to kFunctionRowCount, the tables' size) and channel codes, as sets.
using FunctionSet = std::bitset<dali::kFunctionRowCount + 1>;
using TargetSet = std::bitset<256>;

// Calls `each` with every member of `set`, smallest first.
template <std::size_t N, typename Each>
void For_Each_Member(const std::bitset<N>& set, const Each& each) {
  for (std::size_t at = 0; at < N; ++at) {
    if (set.test(at)) each(at);
  }
}

// An input with the functions and targets it reaches, or a function no input reaches with
// those its chain runs through and their targets.
struct Part {
  std::optional<std::size_t> input;
  FunctionSet functions;
  TargetSet targets;
};

// What a group of inputs and functions brings into a piece.
struct Share {
  std::vector<std::size_t> inputs;
  FunctionSet functions;
  TargetSet targets;

  void Add(const Share& other) {
    inputs.insert(inputs.end(), other.inputs.begin(), other.inputs.end());
    functions |= other.functions;
    targets |= other.targets;
  }
  void Add(const Part& part) {
    if (part.input) inputs.push_back(*part.input);
    functions |= part.functions;
    targets |= part.targets;
  }
  bool Empty() const { return inputs.empty() && functions.none(); }
  std::size_t Rows() const { return std::max({inputs.size(), functions.count(), targets.count()}); }
};

bool Fits_Together(const Share& a, const Share& b) {
  const std::size_t rows = std::max(
      {a.inputs.size() + b.inputs.size(), (a.functions | b.functions).count(), (a.targets | b.targets).count()});
  return rows <= kGraphRowsPerPiece;
}

class PieceBuilder {
 public:
  PieceBuilder(const dali::DaliTables& tables, const GraphTexts& texts) : tables_(tables), texts_(texts) {
    functions_in_use_ = dali::Rows_In_Use(tables.functions, dali::kFunFunction);
    Read_Inputs();
    Read_Functions();
  }

  std::vector<ReportGraph> Build() {
    std::vector<Share> pieces = Pack(Groups());
    std::vector<int> pieces_of_function(next_.size(), 0);
    for (const Share& piece : pieces) {
      For_Each_Member(piece.functions, [&](std::size_t function) { ++pieces_of_function[function]; });
    }
    std::vector<ReportGraph> graphs;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      graphs.push_back(Lay_Out(std::move(pieces[i]), pieces_of_function));
      graphs.back().caption =
          Fill_Numbers(texts_.caption, {static_cast<long long>(i + 1), static_cast<long long>(pieces.size())});
    }
    return graphs;
  }

 private:
  void Read_Inputs() {
    const dali::Table& rules = tables_.rules;
    const int rows = dali::Rows_In_Use(rules, dali::kRuleDevSen);
    for (int row = 1; row <= rows; ++row) {
      const bool enabled = rules.At(row, dali::kRuleEnable).checked;
      const std::string name = std::string("R").append(text::Whole_Text(row));
      std::string label = Join({name, Trim(rules.Text(row, dali::kRuleType)), texts_.channel,
                                Trim(rules.Text(row, dali::kRuleChNumber)), "/", texts_.instance,
                                Trim(rules.Text(row, dali::kRuleInstance))});
      if (!enabled) label.append(" (").append(texts_.off).append(")");
      inputs_.push_back({Fit_Label(std::move(label), 0), enabled,
                         Function_Row_Named(rules.Text(row, dali::kRuleFunction), functions_in_use_)});
    }
  }

  void Read_Functions() {
    const dali::Table& functions = tables_.functions;
    next_.assign(static_cast<std::size_t>(functions_in_use_) + 1, std::nullopt);
    target_.assign(next_.size(), 0);
    labels_.assign(next_.size(), {});
    for (int row = 1; row <= functions_in_use_; ++row) {
      const auto at = static_cast<std::size_t>(row);
      next_[at] = Function_Row_Named(functions.Text(row, dali::kFunNextFunction), functions_in_use_);
      target_[at] = dali::Channel_Code(functions.Text(row, dali::kFunChannel));
      std::string& target_label = target_labels_[target_[at]];
      if (target_label.empty()) target_label = Fit_Label(dali::Channel_Name(target_[at]), 2);
      std::string& label = labels_[at];
      label.append("F").append(text::Whole_Text(row)).append(" ").append(Trim(functions.Text(row, dali::kFunFunction)));
      const std::string_view mnemonic = Trim(functions.Text(row, dali::kFunMnemonic));
      if (!mnemonic.empty()) label.append(" \u2014 ").append(mnemonic);
    }
  }

  // The function and every function its chain runs through.
  Part Reach(std::optional<int> function) const {
    Part part;
    for (; function && !part.functions.test(static_cast<std::size_t>(*function));
         function = next_[static_cast<std::size_t>(*function)]) {
      part.functions.set(static_cast<std::size_t>(*function));
      part.targets.set(target_[static_cast<std::size_t>(*function)]);
    }
    return part;
  }

  // The root of `at` among functions linked by chains (halving the path on the way).
  static std::size_t Root(std::vector<std::size_t>& parent, std::size_t at) {
    while (parent[at] != at) at = parent[at] = parent[parent[at]];
    return at;
  }

  // The inputs and functions in groups that belong together: functions linked by a
  // chain, with the inputs that reach them; in the order of their first input, the
  // groups no input reaches last. Each group is a list of parts: one per input, one
  // per function no input reaches (with its chain).
  std::vector<std::vector<Part>> Groups() const {
    std::vector<std::size_t> parent(next_.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (std::size_t row = 1; row < next_.size(); ++row) {
      if (const auto next = next_[row]) parent[Root(parent, row)] = Root(parent, static_cast<std::size_t>(*next));
    }
    // By root function: its group's place in `groups`, kNoGroup before it has one.
    constexpr std::size_t kNoGroup = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> group_of_root(next_.size(), kNoGroup);
    std::vector<std::vector<Part>> groups;
    const auto group_of = [&](int function) -> std::vector<Part>& {
      std::size_t& group = group_of_root[Root(parent, static_cast<std::size_t>(function))];
      if (group == kNoGroup) {
        group = groups.size();
        groups.emplace_back();
      }
      return groups[group];
    };
    FunctionSet reached;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
      Part part = Reach(inputs_[i].function);
      part.input = i;
      reached |= part.functions;
      // An input without a function is a group of its own.
      std::vector<Part>& group = inputs_[i].function ? group_of(*inputs_[i].function) : groups.emplace_back();
      group.push_back(part);
    }
    for (int row = 1; row <= functions_in_use_; ++row) {
      if (reached.test(static_cast<std::size_t>(row))) continue;
      const Part part = Reach(row);
      reached |= part.functions;
      group_of(row).push_back(part);
    }
    return groups;
  }

  // Whole groups while they fit the piece; a group too large for a piece of its own is
  // split between its parts.
  static std::vector<Share> Pack(const std::vector<std::vector<Part>>& groups) {
    std::vector<Share> pieces(1);
    const auto close = [&] {
      if (!pieces.back().Empty()) pieces.emplace_back();
    };
    for (const std::vector<Part>& group : groups) {
      Share whole;
      for (const Part& part : group) whole.Add(part);
      if (!Fits_Together(pieces.back(), whole)) close();
      if (Fits_Together(pieces.back(), whole)) {
        pieces.back().Add(whole);
        continue;
      }
      for (const Part& part : group) {
        Share share;
        share.Add(part);
        if (!Fits_Together(pieces.back(), share)) close();
        pieces.back().Add(share);
      }
    }
    if (pieces.back().Empty()) pieces.pop_back();
    return pieces;
  }

  void Place(ReportGraph& graph, Column column, std::size_t row, std::string label) const {
    const auto at = static_cast<std::size_t>(column);
    graph.nodes.push_back({column, std::move(label), kColumnX[at], kNodeTop + static_cast<double>(row) * kNodePitch,
                           kColumnWidth[at], kNodeHeight});
  }

  // Each input, and each function not `repeated`, is in this piece only: its label is
  // moved into it.
  ReportGraph Lay_Out(Share piece, const std::vector<int>& pieces_of_function) {
    // The inputs in the order of the functions they start, so that few lines cross.
    std::stable_sort(piece.inputs.begin(), piece.inputs.end(), [&](std::size_t a, std::size_t b) {
      return inputs_[a].function.value_or(functions_in_use_ + 1) < inputs_[b].function.value_or(functions_in_use_ + 1);
    });
    ReportGraph graph;
    graph.column_titles = texts_.column_titles;
    graph.column_x = kColumnX;
    graph.width = kBodyWidth;
    graph.height = kNodeTop + static_cast<double>(piece.Rows()) * kNodePitch + kMargin;
    graph.nodes.reserve(piece.inputs.size() + piece.functions.count() + piece.targets.count());
    graph.edges.reserve(piece.inputs.size() + 2 * piece.functions.count());
    for (std::size_t i = 0; i < piece.inputs.size(); ++i) {
      Input& input = inputs_[piece.inputs[i]];
      Place(graph, Column::Input, i, std::move(input.label));
      graph.nodes.back().muted = !input.enabled;
    }
    // The node of each function and target of the piece; a piece holds every function its
    // inputs reach along their chains, and every target of those.
    std::vector<std::size_t> function_node(next_.size(), 0);
    std::size_t functions = 0;
    For_Each_Member(piece.functions, [&](std::size_t function) {
      const bool repeated = pieces_of_function[function] > 1;
      function_node[function] = graph.nodes.size();
      std::string label = repeated ? labels_[function] : std::move(labels_[function]);
      Place(graph, Column::Function, functions++, Fit_Label(std::move(label), 1, repeated ? " *" : ""));
      graph.nodes.back().repeated = repeated;
    });
    std::array<std::size_t, 256> target_node{};
    std::size_t targets = 0;
    For_Each_Member(piece.targets, [&](std::size_t target) {
      target_node[target] = graph.nodes.size();
      Place(graph, Column::Target, targets++, target_labels_[target]);
    });
    for (std::size_t i = 0; i < piece.inputs.size(); ++i) {
      if (const auto function = inputs_[piece.inputs[i]].function) {
        graph.edges.push_back({i, function_node[static_cast<std::size_t>(*function)], false});
      }
    }
    For_Each_Member(piece.functions, [&](std::size_t function) {
      const std::size_t node = function_node[function];
      if (const auto next = next_[function]) graph.edges.push_back({node, function_node[static_cast<std::size_t>(*next)], true});
      graph.edges.push_back({node, target_node[target_[function]], false});
    });
    return graph;
  }

  const dali::DaliTables& tables_;
  const GraphTexts& texts_;
  int functions_in_use_ = 0;
  std::vector<Input> inputs_;
  // By function row (index 0 unused): its next function, the channel code it drives, its label.
  std::vector<std::optional<int>> next_;
  std::vector<std::uint8_t> target_;
  std::array<std::string, 256> target_labels_;  // by channel code, fitted, for the targets driven
  std::vector<std::string> labels_;
};

}  // namespace

std::optional<int> Function_Row_Named(std::string_view cell, int functions_in_use) {
  const std::optional<std::int64_t> row = dali::Function_Rule_Number(cell);
  if (!row || *row < 1 || *row > functions_in_use) return std::nullopt;
  return static_cast<int>(*row);
}

std::string Target_Of_Channel(std::string_view cell) { return dali::Channel_Name(dali::Channel_Code(cell)); }

std::vector<ReportGraph> Lay_Out_Graph(const dali::DaliTables& tables, const GraphTexts& texts) {
  return PieceBuilder(tables, texts).Build();
}

}  // namespace qm::report
