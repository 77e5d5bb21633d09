#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::image {

// A small tree of decoded values that renders both as indented text and as JSON, so the
// two forms of a dump always carry the same content.
class DumpNode {
 public:
  enum class Kind { Number, Bool, Text, Object, Array };

  static DumpNode Number(std::uint64_t value);
  // A finite float as its shortest decimal form; NaN and infinities become text.
  static DumpNode Number(float value);
  static DumpNode Bool(bool value);
  static DumpNode Text(std::string text);
  static DumpNode Object();
  static DumpNode Array();

  // Object members keep the order in which they are added.
  DumpNode& Add(std::string key, DumpNode value);
  // Array items keep their order.
  DumpNode& Push(DumpNode item);

  Kind kind() const { return kind_; }
  const std::string& scalar() const { return scalar_; }
  const std::vector<std::pair<std::string, DumpNode>>& members() const { return members_; }
  const std::vector<DumpNode>& items() const { return items_; }

 private:
  DumpNode(Kind kind, std::string scalar) : kind_(kind), scalar_(std::move(scalar)) {}

  Kind kind_;
  std::string scalar_;
  std::vector<std::pair<std::string, DumpNode>> members_;
  std::vector<DumpNode> items_;
};

// "key: value" lines, nested objects indented by two blanks; an array of objects gives
// one line per item ("- key: value, key: value").
std::string Render_Text(const DumpNode& root);

// JSON with two-blank indentation. Strings are escaped: quote, backslash and control
// characters, and every byte above 0x7F as the Latin-1 character of that value, so the
// output is valid JSON whatever bytes a decoded text holds.
std::string Render_Json(const DumpNode& root);

}  // namespace qm::image
