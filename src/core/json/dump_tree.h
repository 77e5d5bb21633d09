#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::json {

// A small tree of decoded values that renders both as indented text and as JSON, so the
// two forms of a dump always carry the same content.
class DumpNode {
 public:
  enum class Kind { Number, Bool, Text, Object, Array };

  static DumpNode Number(std::uint64_t value);
  // A finite float as its shortest decimal form; NaN and infinities become text.
  static DumpNode Number(float value);
  static DumpNode Bool(bool value);
  // A number already in JSON form, as a JSON reader finds it ("-3", "2.5e3").
  static DumpNode Number_Text(std::string json_number);
  static DumpNode Text(std::string text);
  static DumpNode Object();
  static DumpNode Array();

  // Object members keep the order in which they are added.
  DumpNode& Add(std::string key, DumpNode value);
  // Room for `members` members, for an object whose size is known before it is filled.
  DumpNode& Reserve(std::size_t members);
  // Array items keep their order.
  DumpNode& Push(DumpNode item);

  Kind kind() const { return kind_; }
  const std::string& scalar() const { return scalar_; }
  const std::vector<std::pair<std::string, DumpNode>>& members() const { return members_; }
  const std::vector<DumpNode>& items() const { return items_; }
  // The first member named `key` of an object; nothing when there is none.
  const DumpNode* Find(std::string_view key) const;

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

// One line: a scalar as it is, an object as "key: value, ...", an array in brackets.
std::string Render_Inline(const DumpNode& node);

// JSON with two-blank indentation. Strings are escaped: quote, backslash and control
// characters, and every byte above 0x7F as the Latin-1 character of that value, so the
// output is valid JSON whatever bytes a decoded text holds.
std::string Render_Json(const DumpNode& root);
// The same JSON on one line without blanks between tokens and without a line end.
std::string Render_Json_Line(const DumpNode& root);

}  // namespace qm::json
