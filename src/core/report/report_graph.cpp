#include "core/report/report_graph.h"

#include <algorithm>
#include <map>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/vocabulary/dali_vocabulary.h"

namespace qm::report {
namespace {

using text::Trim;

using Column = ReportGraph::Column;

constexpr double kMargin = 8;
constexpr double kNodeWidth = 210;
constexpr double kNodeHeight = 15;
constexpr double kNodePitch = 19;
constexpr double kColumnGap = 120;  // room for the edges between two columns

double Column_X(Column column) { return kMargin + static_cast<int>(column) * (kNodeWidth + kColumnGap); }

bool Starts_Character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::string Fit_Label(const std::string& label) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (!Starts_Character(label[i])) continue;
    if (++characters == kMaxLabelCharacters) return label.substr(0, i) + "\u2026";
  }
  return label;
}

// Stacks the labels of one column from the top, `pitch` apart.
void Place_Column(ReportGraph& graph, Column column, const std::vector<std::string>& labels, double pitch) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    graph.nodes.push_back({column, Fit_Label(labels[i]), Column_X(column), kGraphTitleHeight + kMargin + static_cast<double>(i) * pitch, kNodeWidth,
                           kNodeHeight});
  }
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

}  // namespace

std::optional<int> Function_Row_Named(std::string_view cell, int functions_in_use) {
  const std::optional<std::int64_t> row = dali::Function_Rule_Number(cell);
  if (!row || *row < 1 || *row > functions_in_use) return std::nullopt;
  return static_cast<int>(*row);
}

ReportGraph Lay_Out_Graph(const dali::DaliTables& tables, const std::array<std::string, 3>& column_titles) {
  const dali::Table& rules = tables.rules;
  const dali::Table& functions = tables.functions;
  const int functions_in_use = dali::Rows_In_Use(functions, dali::kFunFunction);
  const int rules_in_use = dali::Rows_In_Use(rules, dali::kRuleDevSen);

  std::vector<std::string> inputs;
  std::vector<std::optional<int>> input_function;
  for (int row = 1; row <= rules_in_use; ++row) {
    if (!rules.At(row, dali::kRuleEnable).checked) continue;
    const std::string name = "R" + text::Whole_Text(row);
    const std::string channel_instance = std::string(Trim(rules.Text(row, dali::kRuleChNumber))) + "/" +
                                         std::string(Trim(rules.Text(row, dali::kRuleInstance)));
    inputs.push_back(Join({name, Trim(rules.Text(row, dali::kRuleType)), channel_instance}));
    input_function.push_back(Function_Row_Named(rules.Text(row, dali::kRuleFunction), functions_in_use));
  }

  std::vector<std::string> function_labels;
  std::map<std::string, std::size_t> target_index;  // channel text -> position among the targets
  for (int row = 1; row <= functions_in_use; ++row) {
    const std::string name = "F" + text::Whole_Text(row);
    function_labels.push_back(Join({name, Trim(functions.Text(row, dali::kFunFunction)),
                                    Trim(functions.Text(row, dali::kFunMnemonic))}));
    const std::string channel(Trim(functions.Text(row, dali::kFunChannel)));
    if (!channel.empty()) target_index.emplace(channel, 0);
  }
  // Targets in the order of the channel list: channels, groups, broadcast; other texts after them.
  std::vector<std::string> targets;
  for (const std::string_view name : dali::Channel_Names()) {
    if (target_index.contains(std::string(name))) targets.emplace_back(name);
  }
  for (const auto& [name, position] : target_index) {
    if (std::find(targets.begin(), targets.end(), name) == targets.end()) targets.push_back(name);
  }
  for (std::size_t i = 0; i < targets.size(); ++i) target_index[targets[i]] = i;

  ReportGraph graph;
  graph.column_titles = column_titles;
  const std::size_t tallest = std::max({inputs.size(), function_labels.size(), targets.size(), std::size_t{1}});
  const double column_height = static_cast<double>(tallest) * kNodePitch;
  // The tallest column at kNodePitch, every other one spread over the same height.
  const auto pitch_for = [&](std::size_t count) { return count == 0 ? kNodePitch : column_height / static_cast<double>(count); };
  Place_Column(graph, Column::Input, inputs, pitch_for(inputs.size()));
  Place_Column(graph, Column::Function, function_labels, pitch_for(function_labels.size()));
  Place_Column(graph, Column::Target, targets, pitch_for(targets.size()));

  const std::size_t first_function = inputs.size();
  const std::size_t first_target = first_function + function_labels.size();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (input_function[i]) graph.edges.push_back({i, first_function + static_cast<std::size_t>(*input_function[i] - 1), false});
  }
  for (int row = 1; row <= functions_in_use; ++row) {
    const std::size_t node = first_function + static_cast<std::size_t>(row - 1);
    if (const auto next = Function_Row_Named(functions.Text(row, dali::kFunNextFunction), functions_in_use)) {
      graph.edges.push_back({node, first_function + static_cast<std::size_t>(*next - 1), true});
    }
    const std::string channel(Trim(functions.Text(row, dali::kFunChannel)));
    if (!channel.empty()) graph.edges.push_back({node, first_target + target_index[channel], false});
  }
  graph.column_x = {Column_X(Column::Input), Column_X(Column::Function), Column_X(Column::Target)};
  graph.width = Column_X(Column::Target) + kNodeWidth + kMargin;
  graph.height = kGraphTitleHeight + 2 * kMargin + column_height;
  return graph;
}

}  // namespace qm::report
