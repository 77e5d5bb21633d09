/*
 * Reads, edits and writes XML through pugixml in a way that lets a file be changed without losing
 * what the caller does not know about. Loading goes through Parsed, which keeps comments and
 * declarations as nodes. The readers tell missing or mixed content (nothing) from empty text (""),
 * and the setters change an element, attribute or comment in place, adding one only when there is
 * none. Save_File searches the whole document for characters XML cannot hold before it serializes
 * it and replaces the file.
 */
#include "core/platform/xml_document.h"

#include <sstream>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/platform/atomic_file.h"
#include "core/platform/safe_file.h"

namespace qm::xml {
namespace {

// The default options drop declarations and comments, which a rewrite would then lose. The last
// flag keeps the blank in <a> </a> but not the line breaks and indentation between elements.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_ws_pcdata_single;

// load_buffer parses a copy of its own, so the document does not depend on `bytes` after the
// return.
Result<pugi::xml_document> Parsed(std::string_view bytes, const std::string& source) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto);
  if (!result) {
    return Status::Failed(source + ": " + result.description() + " at offset " + text::Whole_Text(result.offset));
  }
  return doc;
}

// A comment counts as other content too: <a>x<!--c-->y</a> is refused. True for an element without
// children, and for a missing one, which is why Element_Text checks the type first.
bool Holds_Plain_Text_Only(pugi::xml_node element) {
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) return false;
  }
  return true;
}

}  // namespace

Result<pugi::xml_document> Load_File(const std::filesystem::path& path, std::size_t max_size) {
  const Result<std::string> bytes = Read_Regular_File(path, max_size);
  if (!bytes) return bytes.status();
  return Parsed(*bytes, path.string());
}

Result<pugi::xml_document> Load_Buffer(std::string_view bytes) { return Parsed(bytes, "XML"); }

pugi::xml_node First_Top_Level_Node(const pugi::xml_document& doc) { return doc.first_child(); }

pugi::xml_node Top_Level_Element(const pugi::xml_document& doc, const char* name) { return doc.child(name); }

pugi::xml_node Child_Element(pugi::xml_node parent, const char* name) { return parent.child(name); }

std::optional<std::string> Element_Text(pugi::xml_node element) {
  if (element.type() != pugi::node_element || !Holds_Plain_Text_Only(element)) return std::nullopt;
  std::string text;
  // Text and CDATA sections are separate nodes; joined in order, x<![CDATA[y]]> reads as "xy".
  for (pugi::xml_node child : element.children()) text += child.value();
  return text;
}

std::optional<std::string> Child_Text(pugi::xml_node parent, const char* name) {
  return Element_Text(Child_Element(parent, name));
}

std::optional<std::string> Attribute_Text(pugi::xml_node element, const char* name) {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return std::nullopt;
  return std::string(attribute.value());
}

const char* Attribute_Value(pugi::xml_node element, const char* name, pugi::xml_attribute& hint) {
  // The search starts at the hint and goes round to the first attribute, so one that stands out of
  // order is still found, only more slowly.
  const pugi::xml_attribute attribute = element.attribute(name, hint);
  return attribute ? attribute.value() : nullptr;
}

pugi::xml_node Append_Text_Element(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node element = parent.append_child(name);
  // Empty text gets no node, and Element_Text reads such an element back as "".
  if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.c_str());
  return element;
}

Result<KeptDocument> Load_Kept_File(const std::filesystem::path& path) {
  Result<pugi::xml_document> loaded = Load_File(path);
  if (!loaded) return loaded.status();
  // A pugixml document cannot be copied, so it is moved into the shared one.
  return KeptDocument(std::make_shared<const pugi::xml_document>(std::move(*loaded)));
}

void Set_Element_Text(pugi::xml_node element, const std::string& text) {
  while (pugi::xml_node child = element.first_child()) element.remove_child(child);
  if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

pugi::xml_node Set_Child_Text(pugi::xml_node parent, const char* name, const std::string& text,
                              pugi::xml_node after) {
  pugi::xml_node element = parent.child(name);
  // `after` must be a child of `parent`, or pugixml inserts nothing and the result is empty.
  // Passing the returned element as `after` of the next call keeps new elements in the order of
  // the calls.
  if (!element) element = after ? parent.insert_child_after(name, after) : parent.prepend_child(name);
  Set_Element_Text(element, text);
  return element;
}

pugi::xml_attribute Set_Attribute(pugi::xml_node element, const char* name, const char* value,
                                  pugi::xml_attribute after) {
  pugi::xml_attribute attribute = element.attribute(name);
  // An attribute already there keeps its place; `after` matters only for a new one and must belong
  // to the same element.
  if (!attribute) attribute = after ? element.insert_attribute_after(name, after) : element.prepend_attribute(name);
  attribute.set_value(value);
  return attribute;
}

// The whole comment is replaced, prefix included, so `text` should begin with `prefix`: otherwise
// the next call does not find it and appends another.
void Set_Top_Level_Comment(pugi::xml_document& doc, std::string_view prefix, const std::string& text) {
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_comment && std::string_view(node.value()).starts_with(prefix)) {
      node.set_value(text.c_str());
      return;
    }
  }
  Append_Top_Level_Comment(doc, text);
}

void Append_Top_Level_Comment(pugi::xml_document& doc, const std::string& text) {
  doc.append_child(pugi::node_comment).set_value(text.c_str());
}

std::string Serialize(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Raw format adds no indentation or line breaks. The second flag only holds back the declaration
  // pugixml would add by itself; a declaration node in the document is still written.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::optional<UnheldPlace> First_Unheld_Place(const pugi::xml_document& doc) {
  // Text and comments have no path of their own, so they are reported under their parent element.
  // At the top level there is none, and the place is "/".
  const auto place = [](pugi::xml_node node) {
    if (node.type() != pugi::node_element) node = node.parent();
    return node.type() == pugi::node_element ? node.path() : std::string("/");
  };
  // Depth first without recursion: a kept file may nest deeply.
  pugi::xml_node node = doc.first_child();
  while (node) {
    for (const char* text : {node.name(), node.value()}) {
      if (const auto unheld = text::First_Unheld_Character(text)) return UnheldPlace{place(node), *unheld};
    }
    for (const pugi::xml_attribute attribute : node.attributes()) {
      for (const char* text : {attribute.name(), attribute.value()}) {
        if (const auto unheld = text::First_Unheld_Character(text)) {
          return UnheldPlace{place(node) + "/@" + attribute.name(), *unheld};
        }
      }
    }
    // Children come first, then the next sibling; from a last sibling the walk climbs until an
    // ancestor has one.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    // The node is empty when the climb has passed the document itself: everything has been
    // visited, and the outer loop ends.
    if (node) node = node.next_sibling();
  }
  return std::nullopt;
}

Status Save_File(const pugi::xml_document& doc, const std::filesystem::path& path, Keeping keeping) {
  // Checked before the file is touched, so a refusal leaves the one on disk as it was.
  if (const std::optional<UnheldPlace> unheld = First_Unheld_Place(doc)) {
    return Status::Failed(path.string() + ": " + unheld->where + " holds " + text::Character_Name(unheld->character) +
                          ", a character that XML cannot hold; nothing was written");
  }
  return Write_File_Atomically(path, Serialize(doc), keeping);
}

}  // namespace qm::xml
