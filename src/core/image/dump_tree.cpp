/*
 * Builds trees of decoded values and renders them as indented text, as one inline line or as JSON.
 * The factory functions fix a node's kind and store its scalar already formatted, so the renderers
 * only copy or escape it. Add and Push then grow the member and item lists, which the renderers
 * walk recursively in insertion order. The JSON and indented walks append to one output string
 * passed down by reference.
 */
#include "core/image/dump_tree.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qm::image {
namespace {

std::string Json_String(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed, so without this cast a byte such as 0xE9 would be negative and
    // would not print as 00e9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      // A backslash, the u, four hex digits and the terminator take seven bytes, so eight are
      // enough.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Only Text is quoted; a Number or Bool already holds its JSON spelling.
std::string Json_Scalar(const DumpNode& node) {
  return node.kind() == DumpNode::Kind::Text ? Json_String(node.scalar()) : node.scalar();
}

// `pretty` puts each member and item on a line of its own, indented by depth.
void Render_Json_Into(const DumpNode& node, std::size_t depth, bool pretty, std::string& out) {
  const bool is_object = node.kind() == DumpNode::Kind::Object;
  if (!is_object && node.kind() != DumpNode::Kind::Array) {
    out += Json_Scalar(node);
    return;
  }
  const std::size_t count = is_object ? node.members().size() : node.items().size();
  // Returning here keeps an empty container on one line, with no break between its brackets.
  if (count == 0) {
    out += is_object ? "{}" : "[]";
    return;
  }
  // At depth 0 this is a line break and two blanks, at depth 1 four blanks. It is empty in the
  // compact form, so one loop serves both.
  const std::string inner = pretty ? "\n" + std::string(2 * (depth + 1), ' ') : "";
  out += is_object ? "{" : "[";
  for (std::size_t i = 0; i < count; ++i) {
    out += (i == 0 ? "" : ",") + inner;
    if (is_object) {
      out += Json_String(node.members()[i].first) + (pretty ? ": " : ":");
      Render_Json_Into(node.members()[i].second, depth + 1, pretty, out);
    } else {
      Render_Json_Into(node.items()[i], depth + 1, pretty, out);
    }
  }
  if (pretty) out += "\n" + std::string(2 * depth, ' ');
  out += is_object ? "}" : "]";
}

void Append_Listed(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

// One line for a value inside an array item: scalars as they are, containers in brackets.
std::string Inline_Text(const DumpNode& node) {
  if (node.kind() == DumpNode::Kind::Object) {
    std::string out;
    // An object gets no braces: members a = 1 and b = [2, 3] become "a: 1, b: [2, 3]".
    for (const auto& [key, value] : node.members()) Append_Listed(out, key + ": " + Inline_Text(value));
    return out;
  }
  if (node.kind() == DumpNode::Kind::Array) {
    std::string out;
    for (const DumpNode& item : node.items()) Append_Listed(out, Inline_Text(item));
    return "[" + out + "]";
  }
  return node.scalar();
}

// Only members are visited, so a root without any, such as a bare scalar, renders as an empty
// text.
void Render_Text_Into(const DumpNode& node, std::size_t depth, std::string& out) {
  const std::string indent(2 * depth, ' ');
  for (const auto& [key, value] : node.members()) {
    if (value.kind() == DumpNode::Kind::Object) {
      out += indent + key + ":\n";
      Render_Text_Into(value, depth + 1, out);
    } else if (value.kind() == DumpNode::Kind::Array && !value.items().empty() &&
               value.items().front().kind() == DumpNode::Kind::Object) {
      out += indent + key + ":\n";
      // The first item alone chose this form; later items of another kind also get a line with a
      // dash.
      for (const DumpNode& item : value.items()) out += indent + "  - " + Inline_Text(item) + "\n";
    } else {
      out += indent + key + ": " + Inline_Text(value) + "\n";
    }
  }
}

}  // namespace

DumpNode DumpNode::Number(std::uint64_t value) { return {Kind::Number, std::to_string(value)}; }

DumpNode DumpNode::Number(float value) {
  // JSON has no literal for NaN or infinity, so these become Text and are quoted.
  if (!std::isfinite(value)) return Text(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {Kind::Number, std::string(text, result.ptr)};
}

DumpNode DumpNode::Bool(bool value) { return {Kind::Bool, value ? "true" : "false"}; }
DumpNode DumpNode::Number_Text(std::string json_number) { return {Kind::Number, std::move(json_number)}; }
DumpNode DumpNode::Text(std::string text) { return {Kind::Text, std::move(text)}; }
DumpNode DumpNode::Object() { return {Kind::Object, ""}; }
DumpNode DumpNode::Array() { return {Kind::Array, ""}; }

// Equal keys are not merged: a second member of the same name is stored and rendered too.
DumpNode& DumpNode::Add(std::string key, DumpNode value) {
  members_.emplace_back(std::move(key), std::move(value));
  return *this;
}

// Returns the first match in insertion order, or null. The pointer refers into members_, so a
// later Add on this node may invalidate it.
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
  std::string out;
  Render_Json_Into(root, 0, true, out);
  return out + "\n";
}

std::string Render_Json_Line(const DumpNode& root) {
  std::string out;
  Render_Json_Into(root, 0, false, out);
  return out;
}

std::string Render_Inline(const DumpNode& node) { return Inline_Text(node); }

}  // namespace qm::image
