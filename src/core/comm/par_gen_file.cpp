#include "core/comm/par_gen_file.h"

#include <string>

#include "core/base/build_identity.h"
#include "core/base/text.h"
#include "core/platform/xml_document.h"

namespace qm {
namespace {

// A list field of the record: its position and the number of items it chooses from.
struct ListField {
  int& position;
  int item_count;
};

// Hands every value of the record with its element name to `visit`, in file order.
template <class Visit>
void For_Each_Field(ParGenValues& v, Visit&& visit) {
  visit("MTCPs_IP1", v.ip[0]);
  visit("MTCPs_IP2", v.ip[1]);
  visit("MTCPs_IP3", v.ip[2]);
  visit("MTCPs_IP4", v.ip[3]);
  visit("MTCPs_SUB1", v.subnet[0]);
  visit("MTCPs_SUB2", v.subnet[1]);
  visit("MTCPs_SUB3", v.subnet[2]);
  visit("MTCPs_SUB4", v.subnet[3]);
  visit("MTCPs_EN_GAT", v.gateway_enabled);
  visit("MTCPs_GAT1", v.gateway[0]);
  visit("MTCPs_GAT2", v.gateway[1]);
  visit("MTCPs_GAT3", v.gateway[2]);
  visit("MTCPs_GAT4", v.gateway[3]);
  visit("SERIAL_SERIAL", ListField{v.serial_line, static_cast<int>(kSerialLineItems.size())});
  visit("SERIAL_BAUDRATE", ListField{v.baud_rate, static_cast<int>(kBaudRateItems.size())});
  visit("SERIAL_PARITY", ListField{v.parity, static_cast<int>(kParityItems.size())});
  visit("SERIAL_ID_BOARD", v.id_board);
  visit("DALI_CONSOLE_PORT", v.console_port);
  visit("DALI_DISABLE_SCAN", v.disable_scan);
  visit("DALI_ENABLE_DALI_2", v.enable_dali2);
}

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

int Position_Or_None(std::int64_t position, int item_count) {
  return position >= 0 && position < item_count ? static_cast<int>(position) : kNoSelection;
}

}  // namespace

void Build_ParGen_Document(const ParGenValues& values, pugi::xml_document& doc) {
  doc.reset();
  pugi::xml_node root = doc.append_child(kParGenRoot);
  xml::Append_Top_Level_Comment(doc, std::string("SW_VERSION = ") + kSoftwareVersion);
  ParGenValues fields = values;
  For_Each_Field(fields,
                 Overloaded{
                     [&](const char* name, std::string& text) { xml::Append_Text_Element(root, name, text); },
                     [&](const char* name, bool& flag) { xml::Append_Text_Element(root, name, flag ? "1" : "0"); },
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
                               if (auto stored = xml::Child_Text(root, name)) flag = *stored == "1";
                             },
                             [&](const char* name, ListField list) {
                               const auto stored = xml::Child_Text(root, name);
                               if (!stored) return;
                               if (const auto position = text::Whole_Number(*stored)) {
                                 list.position = Position_Or_None(*position, list.item_count);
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
