#include "core/dali/dali_files.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/base/build_identity.h"
#include "core/platform/xml_document.h"

namespace qm::dali {
namespace {

// The three elements of one device, in the order they are written.
struct DeviceElementNames {
  std::string enable;
  std::string min_max;
  std::string recall;
};

const std::array<DeviceElementNames, kDeviceRowCount>& Device_Element_Names() {
  static const auto names = [] {
    std::array<DeviceElementNames, kDeviceRowCount> built;
    for (int i = 0; i < kDeviceRowCount; ++i) {
      built[static_cast<size_t>(i)] = {Device_Element_Name(i, kDeviceEnable), Device_Element_Name(i, kDeviceMinMax),
                                       Device_Element_Name(i, kDeviceRecall)};
    }
    return built;
  }();
  return names;
}

void Append_Version_Comment(pugi::xml_document& doc) {
  xml::Append_Top_Level_Comment(doc, std::string(kVersionCommentPrefix) + kSoftwareVersion);
}

// The vocabulary's texts are literals, so their data ends with a NUL.
const char* One_Or_Zero(std::string_view cell) { return (Is_Yes(cell) ? kStoredSet : kStoredClear).data(); }

void Append_Rows(pugi::xml_node section, const Table& table, int key_column) {
  const int rows = Rows_In_Use(table, key_column);
  for (int row = 1; row <= rows; ++row) {
    pugi::xml_node element = section.append_child(kRowElement);
    for (int column = 1; column < table.Column_Count(); ++column) {
      const Cell& cell = table.At(row, column);
      const char* value = table.Is_Check_Box(column) ? (cell.checked ? kYes : kNo).data() : cell.text.c_str();
      element.append_attribute(table.Columns()[static_cast<size_t>(column)].attribute).set_value(value);
    }
  }
}

// The value of the attribute `name`, as xml::Attribute_Value finds it; the hint's own
// name is compared here first, which is where the window's rows keep it.
const char* Row_Attribute_Value(pugi::xml_node element, const char* name, pugi::xml_attribute& hint) {
  if (hint && std::strcmp(hint.name(), name) == 0) {
    const char* value = hint.value();
    hint = hint.next_attribute();
    return value;
  }
  return xml::Attribute_Value(element, name, hint);
}

// Every child element of the section in document order fills the next row.
void Read_Rows(pugi::xml_node section, Table& table) {
  int row = 1;
  for (pugi::xml_node element = section.first_child(); element && table.Has_Row(row);
       element = element.next_sibling()) {
    if (element.type() != pugi::node_element) continue;
    // Rows written by the window hold the attributes in column order: the hint finds
    // each one at once, and any other order still finds it.
    pugi::xml_attribute hint = element.first_attribute();
    for (int column = 1; column < table.Column_Count(); ++column) {
      const char* value = Row_Attribute_Value(element, table.Columns()[static_cast<size_t>(column)].attribute, hint);
      Cell& cell = table.At(row, column);
      if (table.Is_Check_Box(column)) {
        cell.checked = Rule_Is_Enabled(value ? value : "");
      } else {
        cell.text.assign(value ? value : "");
      }
    }
    ++row;
  }
}

// The first element of each device element name, found in one walk of the root's
// children, so that the 192 device elements are not searched for one by one.
using DeviceElements = std::array<std::array<pugi::xml_node, kDeviceElementCount>, kDeviceRowCount>;
DeviceElements First_Device_Elements(pugi::xml_node root) {
  DeviceElements elements{};
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::optional<DeviceElementName> name = Parse_Device_Element_Name(child.name());
    if (!name) continue;
    pugi::xml_node& first = elements[static_cast<size_t>(name->device)][name->element];
    if (!first) first = child;
  }
  return elements;
}

// An element that exists but holds more than plain text counts as holding a text
// that is none of the expected ones.
std::optional<std::string> Device_Value(const DeviceElements& elements, int row, DeviceElement element) {
  const pugi::xml_node found = elements[static_cast<size_t>(row - 1)][element];
  if (!found) return std::nullopt;
  return xml::Element_Text(found).value_or(std::string());
}

bool File_Exists(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

void Build_Device_Document(pugi::xml_document& doc, const Table& devices) {
  doc.reset();
  pugi::xml_node root = doc.append_child(kDeviceRoot);
  const auto& names = Device_Element_Names();
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    const DeviceElementNames& device = names[static_cast<size_t>(row - 1)];
    xml::Append_Text_Element(root, device.enable.c_str(), One_Or_Zero(devices.Text(row, kDevEnable)));
    xml::Append_Text_Element(root, device.min_max.c_str(), One_Or_Zero(devices.Text(row, kDevMinMax)));
    xml::Append_Text_Element(root, device.recall.c_str(), devices.Text(row, kDevRecall));
  }
  Append_Version_Comment(doc);
}

void Build_Dali2_Document(pugi::xml_document& doc, const Table& functions, const Table& rules) {
  doc.reset();
  pugi::xml_node root = doc.append_child(kDali2Root);
  Append_Rows(root.append_child(kFunctionSection), functions, kFunFunction);
  Append_Rows(root.append_child(kRuleSection), rules, kRuleDevSen);
  Append_Version_Comment(doc);
}

Status Write_Device_File(const Table& devices, const std::filesystem::path& path) {
  pugi::xml_document doc;
  Build_Device_Document(doc, devices);
  return xml::Save_File(doc, path);
}

Status Write_Dali2_File(const Table& functions, const Table& rules, const std::filesystem::path& path) {
  pugi::xml_document doc;
  Build_Dali2_Document(doc, functions, rules);
  return xml::Save_File(doc, path);
}

void Read_Device_Document(const pugi::xml_document& doc, Table& devices) {
  const DeviceElements elements = First_Device_Elements(xml::First_Top_Level_Node(doc));
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    const std::optional<std::string> enable = Device_Value(elements, row, kDeviceEnable);
    devices.Set_Text(row, kDevEnable, std::string(enable && Is_Stored_Set(*enable) ? kYes : kNo));
    if (const std::optional<std::string> min_max = Device_Value(elements, row, kDeviceMinMax)) {
      devices.Set_Text(row, kDevMinMax, std::string(Is_Stored_Set(*min_max) ? kYes : kNo));
    }
    if (const std::optional<std::string> recall = Device_Value(elements, row, kDeviceRecall)) {
      devices.Set_Text(row, kDevRecall, std::string(Recall_Level_Of(*recall)));
    }
  }
}

void Read_Dali2_Document(const pugi::xml_document& doc, Table& functions, Table& rules) {
  const pugi::xml_node root = xml::Top_Level_Element(doc, kDali2Root);
  Read_Rows(xml::Child_Element(root, kFunctionSection), functions);
  Read_Rows(xml::Child_Element(root, kRuleSection), rules);
}

Status Read_Device_File(const std::filesystem::path& path, Table& devices) {
  if (!File_Exists(path)) return Status::Ok();
  pugi::xml_document doc;
  if (Status loaded = xml::Load_File(doc, path); !loaded) return loaded;
  Read_Device_Document(doc, devices);
  return Status::Ok();
}

Status Read_Dali2_File(const std::filesystem::path& path, Table& functions, Table& rules) {
  if (!File_Exists(path)) return Status::Ok();
  pugi::xml_document doc;
  if (Status loaded = xml::Load_File(doc, path); !loaded) return loaded;
  Read_Dali2_Document(doc, functions, rules);
  return Status::Ok();
}

}  // namespace qm::dali
