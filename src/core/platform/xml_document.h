#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/platform/atomic_file.h"
#include "core/platform/result.h"
#include "core/platform/safe_file.h"
#include "core/platform/status.h"

namespace qm::xml {

// Loads a whole file. UTF-8, or UTF-16 with a byte-order mark. Declarations and
// comments are kept as nodes (so the first top-level node may be one of them), and
// whitespace-only text of an element that holds only text is kept: values are
// read untrimmed. Only a regular file of at most `max_size` bytes is read (see
// Read_Regular_File). A failure carries the parser's own error text or the cause.
Result<pugi::xml_document> Load_File(const std::filesystem::path& path, std::size_t max_size = kMaxProjectFileSize);

// The same rules for a document held in memory (fuzzers, tests).
Result<pugi::xml_document> Load_Buffer(std::string_view bytes);

// The first node at the top level of the document, whatever its kind; empty when none.
pugi::xml_node First_Top_Level_Node(const pugi::xml_document& doc);

// The first top-level element of that name; empty when none.
pugi::xml_node Top_Level_Element(const pugi::xml_document& doc, const char* name);

// The first child element of that name; empty when none.
pugi::xml_node Child_Element(pugi::xml_node parent, const char* name);

// The text of an element that holds plain text only: "" for an empty element,
// nothing for a missing element or one with child elements or other content.
std::optional<std::string> Element_Text(pugi::xml_node element);

// Element_Text of the first child element of that name.
std::optional<std::string> Child_Text(pugi::xml_node parent, const char* name);

// The value of an attribute; nothing when it is missing.
std::optional<std::string> Attribute_Text(pugi::xml_node element, const char* name);

// The value of an attribute in place, looking first at `hint` and leaving it on the
// attribute after the one found, so that reading attributes in the order they stand
// costs one comparison each; nullptr when it is missing. Valid while the document is.
const char* Attribute_Value(pugi::xml_node element, const char* name, pugi::xml_attribute& hint);

// A project file as it was loaded, shared by every copy of the record read from it,
// so that a rewrite keeps what the record does not hold.
using KeptDocument = std::shared_ptr<const pugi::xml_document>;

// Load_File into a new document to keep.
Result<KeptDocument> Load_Kept_File(const std::filesystem::path& path);

// The element's children replaced by `text` (no child for ""); its attributes stay.
void Set_Element_Text(pugi::xml_node element, const std::string& text);

// The first child element `name` of parent set to `text` in place; when there is none,
// a new one after `after` (as the first child when `after` is empty). Returns it.
pugi::xml_node Set_Child_Text(pugi::xml_node parent, const char* name, const std::string& text,
                              pugi::xml_node after);

// The attribute `name` set to `value` in place; when it is missing, a new one after
// `after` (as the first attribute when `after` is empty). Returns it.
pugi::xml_attribute Set_Attribute(pugi::xml_node element, const char* name, const char* value,
                                  pugi::xml_attribute after);

// The first top-level comment whose text starts with `prefix` set to `text`; when
// there is none, a new one appended at the top level.
void Set_Top_Level_Comment(pugi::xml_document& doc, std::string_view prefix, const std::string& text);

// Appends <name>text</name> to parent and returns it.
pugi::xml_node Append_Text_Element(pugi::xml_node parent, const char* name, const std::string& text);

// Appends a comment node at the top level (after the nodes already there).
void Append_Top_Level_Comment(pugi::xml_document& doc, const std::string& text);

// The document as UTF-8 without a declaration and without added whitespace.
std::string Serialize(const pugi::xml_document& doc);

// The first place of the document that holds a character XML 1.0 cannot hold
// (text::First_Unheld_Character): its element's path ("/Root/row" for its text,
// "/Root/row/@Name" for an attribute) and the character. pugixml reads some of them
// (character references such as "&#7;", raw control bytes), and would write them back.
struct UnheldPlace {
  std::string where;
  char32_t character;
};
std::optional<UnheldPlace> First_Unheld_Place(const pugi::xml_document& doc);

// Serialize, then replace the file atomically (see Write_File_Atomically). A document
// holding a character XML 1.0 cannot hold is refused unwritten, naming the place: the
// file would be refused by strict readers, and dropping the character would change the
// data without a word.
Status Save_File(const pugi::xml_document& doc, const std::filesystem::path& path,
                 Keeping keeping = Keeping::Durable);

}  // namespace qm::xml
