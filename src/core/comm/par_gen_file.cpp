#include "core/comm/par_gen_file.h"

#include <string>

#include "core/base/build_identity.h"
#include "core/platform/xml_document.h"

namespace qm {
namespace {

// A list field of the record: its position and the number of items it chooses from.
struct ListField {
  int& position;
  int item_count;
};

// Hands every value of the record with its element to `visit`, in file order.
template <class Visit>
void For_Each_Field(ParGenValues& v, Visit&& visit) {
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

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

int Position_Or_None(int position, int item_count) {
  return position >= 0 && position < item_count ? position : kNoSelection;
}

}  // namespace

void Build_ParGen_Document(const ParGenValues& values, pugi::xml_document& doc) {
  doc.reset();
  pugi::xml_node root = doc.append_child(kParGenRoot);
  xml::Append_Top_Level_Comment(doc, std::string(kVersionCommentPrefix) + kSoftwareVersion);
  ParGenValues fields = values;
  For_Each_Field(fields,
                 Overloaded{
                     [&](const char* name, std::string& text) { xml::Append_Text_Element(root, name, text); },
                     [&](const char* name, bool& flag) {
                       xml::Append_Text_Element(root, name, flag ? kFlagSet : kFlagClear);
                     },
                     [&](const char* name, ListField list) {
                       const int position = Position_Or_None(list.position, list.item_count);
                       xml::Append_Text_Element(root, name, std::to_string(position));
                     },
                 });
}

Status Write_ParGen_File(const ParGenValues& values, const std::filesystem::path& path) {
  pugi::xml_document doc;
  Build_ParGen_Document(values, doc);
  return xml::Save_File(doc, path);
}

ParGenValues ParGen_Values_For_Window(const pugi::xml_document& doc) {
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
                               if (const auto position = List_Position(*stored, list.item_count)) {
                                 list.position = *position;
                               }
                             },
                         });
  return values;
}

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

Status Read_ParGen_For_Window(const std::filesystem::path& path, ParGenValues& values) {
  values = ParGenValues();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Status::Ok();
  pugi::xml_document doc;
  if (Status loaded = xml::Load_File(doc, path); !loaded) return loaded;
  values = ParGen_Values_For_Window(doc);
  return Status::Ok();
}

}  // namespace qm
