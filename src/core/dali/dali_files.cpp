#include "core/dali/dali_files.h"

#include <string_view>
#include <system_error>
#include <unordered_map>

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
      const char* value = xml::Attribute_Value(element, table.Columns()[static_cast<size_t>(column)].attribute, hint);
      Cell& cell = table.At(row, column);
      if (table.Is_Check_Box(column)) {
        cell.checked = Rule_Is_Enabled(value ? value : "");
      } else {
        cell.text = value ? value : "";
      }
    }
    ++row;
  }
}

// The first child element of each name, so that the 192 device elements are found
// without searching the root's children once for each of them.
using FirstChildren = std::unordered_map<std::string_view, pugi::xml_node>;
FirstChildren First_Children(pugi::xml_node root) {
  FirstChildren children;
  children.reserve(3 * kDeviceRowCount);
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) children.emplace(child.name(), child);
  }
  return children;
}

// An element that exists but holds more than plain text counts as holding a text
// that is none of the expected ones.
std::optional<std::string> Device_Value(const FirstChildren& children, const std::string& name) {
  const auto found = children.find(name);
  if (found == children.end()) return std::nullopt;
  return xml::Element_Text(found->second).value_or(std::string());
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
  const FirstChildren children = First_Children(xml::First_Top_Level_Node(doc));
  const auto& names = Device_Element_Names();
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    const DeviceElementNames& device = names[static_cast<size_t>(row - 1)];
    const std::optional<std::string> enable = Device_Value(children, device.enable);
    devices.Set_Text(row, kDevEnable, std::string(enable && Is_Stored_Set(*enable) ? kYes : kNo));
    if (const std::optional<std::string> min_max = Device_Value(children, device.min_max)) {
      devices.Set_Text(row, kDevMinMax, std::string(Is_Stored_Set(*min_max) ? kYes : kNo));
    }
    if (const std::optional<std::string> recall = Device_Value(children, device.recall)) {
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
