/*
 * Builds trees of decoded values and renders them as text or, through the JSON Writer, as a
 * document. Scalars are formatted when a node is made, so rendering only passes them on. The JSON
 * path converts keys and texts from Latin-1 to UTF-8 on the way out, while the text path copies
 * their bytes unchanged. Both walk members and items recursively in the order they were added.
 */
#include "core/json/dump_tree.h"

#include <cmath>

#include "core/base/number_text.h"
#include "core/json/json_writer.h"

namespace qm::json {
namespace {

// Decoded texts are bytes of the converter's 8-bit character set, read as Latin-1.
std::string Latin1_To_Utf8(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // Two bytes are enough, as Latin-1 ends at 0xFF: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
      // 0x29).
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

// The caller owns the Writer, and each Begin is matched by its End after the children are written,
// so nested calls leave the writer at the level where they found it.
void Write_Json(const DumpNode& node, Writer& out) {
  switch (node.kind()) {
    case DumpNode::Kind::Object:
      out.Begin_Object();
      for (const auto& [key, value] : node.members()) {
        out.Key(Latin1_To_Utf8(key));
        Write_Json(value, out);
      }
      out.End_Object();
      break;
    case DumpNode::Kind::Array:
      out.Begin_Array();
      for (const DumpNode& item : node.items()) Write_Json(item, out);
      out.End_Array();
      break;
    case DumpNode::Kind::Text:
      out.String(Latin1_To_Utf8(node.scalar()));
      break;
    case DumpNode::Kind::Number:
    case DumpNode::Kind::Bool:
      // Numbers and booleans share this call because their scalars are already JSON literals and
      // must not be quoted.
      out.Number_Text(node.scalar());
      break;
  }
}

void Append_Listed(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

// One line for a value inside an array item: scalars as they are, containers in brackets.
std::string Inline_Text(const DumpNode& node) {
  if (node.kind() == DumpNode::Kind::Object) {
    std::string out;
    for (const auto& [key, value] : node.members()) Append_Listed(out, key + ": " + Inline_Text(value));
    // Members are joined without braces, so an object inside an array shows as "[a: 1, b: 2]".
    return out;
  }
  if (node.kind() == DumpNode::Kind::Array) {
    std::string out;
    for (const DumpNode& item : node.items()) Append_Listed(out, Inline_Text(item));
    return "[" + out + "]";
  }
  return node.scalar();
}

// Each level adds two blanks. A node without members adds nothing, so a bare scalar or array as
// the root gives an empty text.
void Render_Text_Into(const DumpNode& node, std::size_t depth, std::string& out) {
  const std::string indent(2 * depth, ' ');
  for (const auto& [key, value] : node.members()) {
    if (value.kind() == DumpNode::Kind::Object) {
      out += indent + key + ":\n";
      Render_Text_Into(value, depth + 1, out);
    } else if (value.kind() == DumpNode::Kind::Array && !value.items().empty() &&
               value.items().front().kind() == DumpNode::Kind::Object) {
      out += indent + key + ":\n";
      // Items stay on one line each, however deeply they nest; only the first was tested for being
      // an object.
      for (const DumpNode& item : value.items()) out += indent + "  - " + Inline_Text(item) + "\n";
    } else {
      out += indent + key + ": " + Inline_Text(value) + "\n";
    }
  }
}

}  // namespace

DumpNode DumpNode::Number(std::uint64_t value) { return {Kind::Number, text::Whole_Text(value)}; }

DumpNode DumpNode::Number(float value) {
  // The Text kind makes the JSON output quote these values, which have no number form there.
  if (!std::isfinite(value)) return Text(text::Shortest_Text(value));
  return {Kind::Number, text::Shortest_Text(value)};
}

DumpNode DumpNode::Bool(bool value) { return {Kind::Bool, value ? "true" : "false"}; }
// The text is not checked, and Write_Json emits it unquoted, so the caller must pass a valid JSON
// number.
DumpNode DumpNode::Number_Text(std::string json_number) { return {Kind::Number, std::move(json_number)}; }
DumpNode DumpNode::Text(std::string text) { return {Kind::Text, std::move(text)}; }
DumpNode DumpNode::Object() { return {Kind::Object, ""}; }
DumpNode DumpNode::Array() { return {Kind::Array, ""}; }

DumpNode& DumpNode::Add(std::string key, DumpNode value) {
  members_.emplace_back(std::move(key), std::move(value));
  return *this;
}

// Makes room for members only, not for array items; it changes no content and merely spares
// reallocations during later Add calls.
DumpNode& DumpNode::Reserve(std::size_t members) {
  members_.reserve(members);
  return *this;
}

// A linear search, so among equal keys the one added first wins. Adding to this node can
// invalidate the returned pointer.
const DumpNode* DumpNode::Find(std::string_view key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

DumpNode& DumpNode::Push(DumpNode item) {
  items_.push_back(std::move(item));
  return *this;
}

std::string Render_Text(const DumpNode& root) {
  std::string out;
  Render_Text_Into(root, 0, out);
  return out;
}

std::string Render_Json(const DumpNode& root) {
  Writer out;
  Write_Json(root, out);
  return out.Finish();
}

// Same walk as Render_Json; only the writer's layout and the closing call differ.
std::string Render_Json_Line(const DumpNode& root) {
  Writer out(Writer::Layout::Line);
  Write_Json(root, out);
  return out.Document();
}

std::string Render_Inline(const DumpNode& node) { return Inline_Text(node); }

}  // namespace qm::json
