#include "core/dali/dali_files.h"

#include <array>
#include <bitset>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/base/build_identity.h"
#include "core/base/text.h"
#include "core/platform/safe_file.h"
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

void Set_Version_Comment(pugi::xml_document& doc) {
  xml::Set_Top_Level_Comment(doc, kVersionCommentPrefix, std::string(kVersionCommentPrefix) + kSoftwareVersion);
}

std::string_view One_Or_Zero(std::string_view cell) { return Is_Yes(cell) ? kStoredSet : kStoredClear; }

// The text a row's cell is saved as.
const char* Saved_Value(const Table& table, int row, int column) {
  const Cell& cell = table.At(row, column);
  return table.Is_Check_Box(column) ? (cell.checked ? kYes : kNo).data() : cell.text.c_str();
}

const char* Attribute_Of(const Table& table, int column) { return table.Columns()[static_cast<size_t>(column)].attribute; }

void Append_Rows(pugi::xml_node section, const Table& table, int key_column) {
  const int rows = Rows_In_Use(table, key_column);
  for (int row = 1; row <= rows; ++row) {
    pugi::xml_node element = section.append_child(kRowElement);
    for (int column = 1; column < table.Column_Count(); ++column) {
      element.append_attribute(Attribute_Of(table, column)).set_value(Saved_Value(table, row, column));
    }
  }
}

// The element children of a section in document order, each with the other nodes
// (comments, text) that stand between it and the element before it.
struct SectionElement {
  std::vector<pugi::xml_node> before;
  pugi::xml_node element;
  bool taken = false;
};
struct SectionNodes {
  std::vector<SectionElement> elements;
  std::vector<pugi::xml_node> after_last;
};

SectionNodes Section_Nodes(pugi::xml_node section) {
  SectionNodes nodes;
  std::vector<pugi::xml_node> pending;
  for (pugi::xml_node child : section.children()) {
    if (child.type() == pugi::node_element) {
      nodes.elements.push_back({std::move(pending), child});
      pending.clear();
    } else {
      pending.push_back(child);
    }
  }
  nodes.after_last = std::move(pending);
  return nodes;
}

// The section's children rebuilt from the rows in use: a row read from the file is its
// element (with what stood before it) with the columns' attributes set in place, any
// other row a new element. The first row to claim an element gets it.
void Rebuild_Rows(pugi::xml_node section, const Table& table, int key_column) {
  SectionNodes old_nodes = Section_Nodes(section);
  pugi::xml_node rebuilt = section.parent().insert_child_after(section.name(), section);
  for (pugi::xml_attribute attribute : section.attributes()) rebuilt.append_copy(attribute);
  const int rows = Rows_In_Use(table, key_column);
  for (int row = 1; row <= rows; ++row) {
    const size_t from = static_cast<size_t>(table.At(row, 1).file_row);
    if (from < 1 || from > old_nodes.elements.size() || old_nodes.elements[from - 1].taken) {
      pugi::xml_node element = rebuilt.append_child(kRowElement);
      for (int column = 1; column < table.Column_Count(); ++column) {
        element.append_attribute(Attribute_Of(table, column)).set_value(Saved_Value(table, row, column));
      }
      continue;
    }
    SectionElement& old_element = old_nodes.elements[from - 1];
    old_element.taken = true;
    for (pugi::xml_node node : old_element.before) rebuilt.append_copy(node);
    pugi::xml_node element = rebuilt.append_copy(old_element.element);
    pugi::xml_attribute previous;
    for (int column = 1; column < table.Column_Count(); ++column) {
      previous = xml::Set_Attribute(element, Attribute_Of(table, column), Saved_Value(table, row, column), previous);
    }
  }
  for (pugi::xml_node node : old_nodes.after_last) rebuilt.append_copy(node);
  section.parent().remove_child(section);
}

// The value of the attribute `name`, as xml::Attribute_Value finds it; the hint's own
// name is compared here first, which is where the window's rows keep it. (An empty hint
// has the empty name, which no column has.) `in_order` turns false when it is not the hint's.
const char* Row_Attribute_Value(pugi::xml_node element, std::string_view name, pugi::xml_attribute& hint,
                                bool& in_order) {
  if (text::Same_Text(hint.name(), name)) {
    const char* value = hint.value();
    hint = hint.next_attribute();
    return value;
  }
  in_order = false;
  return xml::Attribute_Value(element, name.data(), hint);
}

// Every child element of the section in document order fills the next row; the rows
// filled. With `as_written`, each row's bit tells whether its element holds the columns'
// attributes alone, in the columns' order.
int Read_Rows(pugi::xml_node section, TableCells& table, std::bitset<kRuleRowCount>* as_written) {
  // Column 0 has no attribute; the names are the vocabulary's literals.
  static_assert(static_cast<int>(kFunctionColumnCount) <= static_cast<int>(kRuleColumnCount));
  std::array<std::string_view, kRuleColumnCount> names{};
  for (int column = 1; column < table.Column_Count(); ++column) {
    names[static_cast<size_t>(column)] = table.Columns()[static_cast<size_t>(column)].attribute;
  }
  int row = 1;
  for (pugi::xml_node element = section.first_child(); element && table.Has_Row(row);
       element = element.next_sibling()) {
    if (element.type() != pugi::node_element) continue;
    // Rows written by the window hold the attributes in column order: the hint finds
    // each one at once, and any other order still finds it.
    pugi::xml_attribute hint = element.first_attribute();
    bool in_order = true;
    for (int column = 1; column < table.Column_Count(); ++column) {
      const char* value = Row_Attribute_Value(element, names[static_cast<size_t>(column)], hint, in_order);
      if (table.Is_Check_Box(column)) {
        table.Set_Checked(row, column, Rule_Is_Enabled(value ? value : ""));
      } else {
        table.Set_Text(row, column, value ? value : "");
      }
    }
    if (as_written) as_written->set(static_cast<size_t>(row - 1), in_order && !hint);
    ++row;
  }
  return row - 1;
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
// that is none of the expected ones. One piece of text, as the window writes it, is
// read in place; any other content is joined into `joined`, which holds it while the
// text is read.
std::optional<std::string_view> Device_Value(const DeviceElements& elements, int row, DeviceElement element,
                                             std::string& joined) {
  const pugi::xml_node found = elements[static_cast<size_t>(row - 1)][element];
  if (!found) return std::nullopt;
  const pugi::xml_node only = found.first_child();
  if (only.type() == pugi::node_pcdata && !only.next_sibling()) return only.value();
  joined = xml::Element_Text(found).value_or(std::string());
  return joined;
}

bool File_Exists(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

DeviceRowTexts Device_Row_Texts(const TableCells& devices, int row) {
  return {One_Or_Zero(devices.Text(row, kDevEnable)), One_Or_Zero(devices.Text(row, kDevMinMax)),
          devices.Text(row, kDevRecall)};
}

void Build_Device_Document(pugi::xml_document& doc, const TableCells& devices, const pugi::xml_document* kept) {
  const bool keep = kept && xml::First_Top_Level_Node(*kept).type() == pugi::node_element;
  if (keep) {
    doc.reset(*kept);
  } else {
    doc.reset();
    doc.append_child(kDeviceRoot);
  }
  pugi::xml_node root = xml::First_Top_Level_Node(doc);
  const DeviceElements found = keep ? First_Device_Elements(root) : DeviceElements{};
  const auto& names = Device_Element_Names();
  pugi::xml_node previous;
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    const DeviceElementNames& device = names[static_cast<size_t>(row - 1)];
    const auto put = [&](DeviceElement element, const std::string& name, std::string_view text) {
      pugi::xml_node node = found[static_cast<size_t>(row - 1)][element];
      if (!node) {
        node = previous ? root.insert_child_after(name.c_str(), previous) : root.prepend_child(name.c_str());
      }
      xml::Set_Element_Text(node, std::string(text));
      previous = node;
    };
    const DeviceRowTexts texts = Device_Row_Texts(devices, row);
    put(kDeviceEnable, device.enable, texts.enable);
    put(kDeviceMinMax, device.min_max, texts.min_max);
    put(kDeviceRecall, device.recall, texts.recall);
  }
  Set_Version_Comment(doc);
}

void Build_Dali2_Document(pugi::xml_document& doc, const Table& functions, const Table& rules,
                          const pugi::xml_document* kept) {
  const bool keep = kept && xml::Top_Level_Element(*kept, kDali2Root);
  if (!keep) {
    doc.reset();
    pugi::xml_node root = doc.append_child(kDali2Root);
    Append_Rows(root.append_child(kFunctionSection), functions, kFunFunction);
    Append_Rows(root.append_child(kRuleSection), rules, kRuleDevSen);
    Set_Version_Comment(doc);
    return;
  }
  doc.reset(*kept);
  pugi::xml_node root = xml::Top_Level_Element(doc, kDali2Root);
  pugi::xml_node function_section = xml::Child_Element(root, kFunctionSection);
  if (!function_section) function_section = root.prepend_child(kFunctionSection);
  pugi::xml_node rule_section = xml::Child_Element(root, kRuleSection);
  if (!rule_section) rule_section = root.insert_child_after(kRuleSection, function_section);
  Rebuild_Rows(function_section, functions, kFunFunction);
  Rebuild_Rows(rule_section, rules, kRuleDevSen);
  Set_Version_Comment(doc);
}

Status Write_Device_File(const Table& devices, const std::filesystem::path& path, const pugi::xml_document* kept) {
  pugi::xml_document doc;
  Build_Device_Document(doc, devices, kept);
  return xml::Save_File(doc, path);
}

Status Write_Dali2_File(const Table& functions, const Table& rules, const std::filesystem::path& path,
                        const pugi::xml_document* kept) {
  pugi::xml_document doc;
  Build_Dali2_Document(doc, functions, rules, kept);
  return xml::Save_File(doc, path);
}

void Read_Device_Document(const pugi::xml_document& doc, TableCells& devices) {
  const DeviceElements elements = First_Device_Elements(xml::First_Top_Level_Node(doc));
  std::string joined;
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    const std::optional<std::string_view> enable = Device_Value(elements, row, kDeviceEnable, joined);
    devices.Set_Text(row, kDevEnable, enable && Is_Stored_Set(*enable) ? kYes : kNo);
    if (const std::optional<std::string_view> min_max = Device_Value(elements, row, kDeviceMinMax, joined)) {
      devices.Set_Text(row, kDevMinMax, Is_Stored_Set(*min_max) ? kYes : kNo);
    }
    if (const std::optional<std::string_view> recall = Device_Value(elements, row, kDeviceRecall, joined)) {
      devices.Set_Text(row, kDevRecall, Recall_Level_Of(*recall));
    }
  }
}

void Read_Device_Document(const pugi::xml_document& doc, Table& devices) {
  TableCells cells(devices);
  Read_Device_Document(doc, cells);
  devices.Assign_Cells(cells);
}

Dali2FileRows Read_Dali2_Document(const pugi::xml_document& doc, TableCells& functions, TableCells& rules,
                                  std::bitset<kRuleRowCount>* rules_as_written) {
  const pugi::xml_node root = xml::Top_Level_Element(doc, kDali2Root);
  const int function_rows = Read_Rows(xml::Child_Element(root, kFunctionSection), functions, nullptr);
  return {function_rows, Read_Rows(xml::Child_Element(root, kRuleSection), rules, rules_as_written)};
}

void Read_Dali2_Document(const pugi::xml_document& doc, Table& functions, Table& rules) {
  TableCells function_cells(functions);
  TableCells rule_cells(rules);
  const Dali2FileRows read = Read_Dali2_Document(doc, function_cells, rule_cells);
  functions.Assign_Cells(function_cells);
  rules.Assign_Cells(rule_cells);
  for (int row = 1; row <= read.functions; ++row) functions.At(row, 1).file_row = row;
  for (int row = 1; row <= read.rules; ++row) rules.At(row, 1).file_row = row;
}

Dali2FileRows Dali2_File_Rows(const pugi::xml_document* doc) {
  if (!doc) return {};
  const pugi::xml_node root = xml::Top_Level_Element(*doc, kDali2Root);
  const auto count = [&](const char* section) {
    int rows = 0;
    for (pugi::xml_node child : xml::Child_Element(root, section).children()) rows += child.type() == pugi::node_element;
    return rows;
  };
  return {count(kFunctionSection), count(kRuleSection)};
}

Status Read_Device_File(const std::filesystem::path& path, Table& devices, xml::KeptDocument* kept) {
  if (kept) kept->reset();
  if (Status inside = Check_Stays_Inside(path, path.parent_path()); !inside) return inside;
  if (!File_Exists(path)) return Status::Ok();
  Result<xml::KeptDocument> doc = xml::Load_Kept_File(path);
  if (!doc) return doc.status();
  Read_Device_Document(**doc, devices);
  if (kept) *kept = std::move(*doc);
  return Status::Ok();
}

Status Read_Dali2_File(const std::filesystem::path& path, Table& functions, Table& rules, xml::KeptDocument* kept) {
  if (kept) kept->reset();
  if (Status inside = Check_Stays_Inside(path, path.parent_path()); !inside) return inside;
  if (!File_Exists(path)) return Status::Ok();
  Result<xml::KeptDocument> doc = xml::Load_Kept_File(path);
  if (!doc) return doc.status();
  Read_Dali2_Document(**doc, functions, rules);
  if (kept) *kept = std::move(*doc);
  return Status::Ok();
}

}  // namespace qm::dali
