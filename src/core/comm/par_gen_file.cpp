/*
 * Converts the communication parameters between their in-memory record and their XML document, in
 * both directions, and tells which element stores a given member. Building, reading and lookup all
 * walk the record through one visitor and differ only in the handlers they pass, so element names
 * and file order are settled in a single place. Reading also hands back the loaded document;
 * passing it to a later write lets that write edit the document in place instead of starting
 * afresh.
 */
#include "core/comm/par_gen_file.h"

#include <string>

#include "core/base/build_identity.h"
#include "core/base/number_text.h"
#include "core/platform/safe_file.h"
#include "core/platform/xml_document.h"

namespace qm {
namespace {

// A list field of the record: its position and the number of items it chooses from.
struct ListField {
  // A reference into the record, so a handler that takes the ListField by value still writes the
  // caller's position.
  int& position;
  int item_count;
};

// Hands every value of the record with its element to `visit`, in file order.
template <class Visit>
void For_Each_Field(ParGenValues& v, Visit&& visit) {
  // Adding i to the first enumerator needs the four octet fields to be consecutive in ParGenField:
  // i = 2 names the element of the third octet.
  for (std::size_t i = 0; i < 4; ++i) visit(Element_Name(static_cast<ParGenField>(kIp1 + i)), v.ip[i]);
  for (std::size_t i = 0; i < 4; ++i) visit(Element_Name(static_cast<ParGenField>(kSub1 + i)), v.subnet[i]);
  visit(Element_Name(kGatewayEnabled), v.gateway_enabled);
  for (std::size_t i = 0; i < 4; ++i) visit(Element_Name(static_cast<ParGenField>(kGat1 + i)), v.gateway[i]);
  visit(Element_Name(kSerialLine), ListField{v.serial_line, static_cast<int>(kSerialLineItems.size())});
  visit(Element_Name(kBaudRate), ListField{v.baud_rate, static_cast<int>(kBaudRateItems.size())});
  visit(Element_Name(kParity), ListField{v.parity, static_cast<int>(kParityItems.size())});
  visit(Element_Name(kIdBoard), v.id_board);
  visit(Element_Name(kConsolePort), v.console_port);
  visit(Element_Name(kDisableScan), v.disable_scan);
  visit(Element_Name(kEnableDali2), v.enable_dali2);
}

// Joins several lambdas into one callable; overload resolution on the second argument then picks
// the handler for a text, a flag or a list.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// With three items, positions 0 to 2 pass unchanged, while 3 or -1 becomes kNoSelection.
int Position_Or_None(int position, int item_count) {
  return position >= 0 && position < item_count ? position : kNoSelection;
}

}  // namespace

void Build_ParGen_Document(const ParGenValues& values, pugi::xml_document& doc, const pugi::xml_document* kept) {
  const bool keep = kept && xml::First_Top_Level_Node(*kept).type() == pugi::node_element;
  if (keep) {
    doc.reset(*kept);
  } else {
    doc.reset();
    doc.append_child(kParGenRoot);
  }
  pugi::xml_node root = xml::First_Top_Level_Node(doc);
  // The element written last, null before the first field. Each put moves it on, so the visiting
  // order decides where a missing element is inserted.
  pugi::xml_node previous;
  const auto put = [&](const char* name, const std::string& text) {
    previous = keep ? xml::Set_Child_Text(root, name, text, previous) : xml::Append_Text_Element(root, name, text);
  };
  // The visitor needs mutable references, so it walks a copy of the const record.
  ParGenValues fields = values;
  For_Each_Field(fields, Overloaded{
                             [&](const char* name, std::string& text) { put(name, text); },
                             [&](const char* name, bool& flag) { put(name, flag ? kFlagSet : kFlagClear); },
                             [&](const char* name, ListField list) {
                               put(name, text::Whole_Text(Position_Or_None(list.position, list.item_count)));
                             },
                         });
  xml::Set_Top_Level_Comment(doc, kVersionCommentPrefix, std::string(kVersionCommentPrefix) + kSoftwareVersion);
}

Status Write_ParGen_File(const ParGenValues& values, const std::filesystem::path& path,
                         const pugi::xml_document* kept) {
  pugi::xml_document doc;
  Build_ParGen_Document(values, doc, kept);
  return xml::Save_File(doc, path);
}

ParGenValues ParGen_Values_For_Window(const pugi::xml_document& doc) {
  // Starts out holding the fallbacks; a handler that finds nothing usable leaves its member alone.
  ParGenValues values;
  const pugi::xml_node root = xml::First_Top_Level_Node(doc);
  For_Each_Field(values, Overloaded{
                             [&](const char* name, std::string& text) {
                               if (auto stored = xml::Child_Text(root, name)) text = *stored;
                             },
                             [&](const char* name, bool& flag) {
                               if (auto stored = xml::Child_Text(root, name))
                                 flag = Read_Flag(*stored) == FlagText::Set;
                             },
                             [&](const char* name, ListField list) {
                               const auto stored = xml::Child_Text(root, name);
                               if (!stored) return;
                               // No result means the text is not an integer, and the fallback
                               // stays. A number outside the list comes back as kNoSelection,
                               // which does replace the fallback.
                               if (const auto position = List_Position(*stored, list.item_count)) {
                                 list.position = *position;
                               }
                             },
                         });
  return values;
}

// Matches by address, not by value, so `field` must point into this very `values` object; a member
// of an equal copy finds nothing.
const char* ParGen_Element_Of(const ParGenValues& values, const void* field) {
  const char* element = nullptr;
  // Only the members' addresses are compared; nothing is written through them.
  For_Each_Field(const_cast<ParGenValues&>(values),
                 Overloaded{
                     [&](const char* name, std::string& text) { if (&text == field) element = name; },
                     [&](const char* name, bool& flag) { if (&flag == field) element = name; },
                     [&](const char* name, ListField list) { if (&list.position == field) element = name; },
                 });
  return element;
}

Result<ParGenFileRead> Read_ParGen_For_Window(const std::filesystem::path& path) {
  std::error_code ec;
  // Must come before the existence test, which follows links: a link leading nowhere would
  // otherwise count as a missing file and give the fallbacks instead of a failure.
  if (Status inside = Check_Stays_Inside(path, path.parent_path()); !inside) return inside;
  if (!std::filesystem::exists(path, ec)) return ParGenFileRead();
  Result<xml::KeptDocument> doc = xml::Load_Kept_File(path);
  if (!doc) return doc.status();
  // Braced initializers run left to right, so the values are read from the document before it is
  // moved into the result.
  return ParGenFileRead{ParGen_Values_For_Window(**doc), std::move(*doc)};
}

}  // namespace qm
