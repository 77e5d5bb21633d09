/*
 * Turns a project folder into one ProjectContent and lists the stored values in which two of them
 * differ. Loading goes in a fixed order, first the communication values, then the device table,
 * then functions and rules, then the images, and stops at the first step that fails, so a caller
 * gets a whole project or a status. The comparison works on what was loaded and does not go back
 * to the disk: it flattens the communication values into pairs of path and text, and walks the
 * tables cell by cell.
 */
#include "core/report/project_content.h"

#include "core/base/number_text.h"
#include "core/dali/dali_files.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

using Values = std::vector<std::pair<std::string, std::string>>;

std::string Octets(const std::array<std::string, 4>& octets) {
  return octets[0] + "." + octets[1] + "." + octets[2] + "." + octets[3];
}

std::string Check_Text(bool checked) { return checked ? "1" : "0"; }

// Lists the values in one fixed order, whatever they hold. Add_Communication_Changes pairs two
// such lists by index, so an entry added here only under some condition would shift the pairs
// after it.
void Add_Communication(const ParGenValues& values, Values& out) {
  out.emplace_back("ParGen.ip", Octets(values.ip));
  out.emplace_back("ParGen.subnet", Octets(values.subnet));
  out.emplace_back("ParGen.gateway_enabled", Check_Text(values.gateway_enabled));
  out.emplace_back("ParGen.gateway", Octets(values.gateway));
  out.emplace_back("ParGen.serial_line", List_Item_Text(kSerialLineItems, values.serial_line));
  out.emplace_back("ParGen.baud_rate", List_Item_Text(kBaudRateItems, values.baud_rate));
  out.emplace_back("ParGen.parity", List_Item_Text(kParityItems, values.parity));
  out.emplace_back("ParGen.id_board", values.id_board);
  out.emplace_back("ParGen.console_port", values.console_port);
  out.emplace_back("ParGen.disable_scan", Check_Text(values.disable_scan));
  out.emplace_back("ParGen.enable_dali2", Check_Text(values.enable_dali2));
}

using Changes = std::vector<FileValueChange>;

void Add_Communication_Changes(const ParGenValues& a, const ParGenValues& b, Changes& out) {
  Values before, after;
  Add_Communication(a, before);
  Add_Communication(b, after);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].second != after[i].second) out.push_back({before[i].first, before[i].second, after[i].second});
  }
}

std::string Saved_Text(const dali::Table& table, int row, int column) {
  const dali::Cell& cell = table.At(row, column);
  return table.Is_Check_Box(column) ? (cell.checked ? "Y" : "N") : cell.text;
}

bool Same_Saved_Value(const dali::Table& a, const dali::Table& b, int row, int column) {
  if (a.Is_Check_Box(column)) return a.At(row, column).checked == b.At(row, column).checked;
  return a.At(row, column).text == b.At(row, column).text;
}

// Row 1 is short address 0, hence the row - 1 in the path: a change in row 5 is reported under
// devices[4].
void Add_Device_Changes(const dali::Table& a, const dali::Table& b, Changes& out) {
  constexpr std::pair<int, const char*> kColumns[] = {
      {dali::kDevEnable, "enable"}, {dali::kDevMinMax, "min_max"}, {dali::kDevRecall, "recall_level"}};
  for (int row = 1; row <= a.Row_Count(); ++row) {
    for (const auto& [column, name] : kColumns) {
      if (a.Text(row, column) == b.Text(row, column)) continue;
      out.push_back({"devices[" + text::Whole_Text(row - 1) + "]." + name, a.Text(row, column), b.Text(row, column)});
    }
  }
}

// Every saved column of every row, under the attribute name the file gives it. Both
// tables are of one kind, with the same fixed rows.
void Add_Row_Changes(const char* table_name, const dali::Table& a, const dali::Table& b, Changes& out) {
  for (int row = 1; row <= a.Row_Count(); ++row) {
    // Column 0 is left out, and so is a column without an attribute, which has no name to be
    // reported under.
    for (int column = 1; column < a.Column_Count(); ++column) {
      const char* attribute = a.Columns()[static_cast<std::size_t>(column)].attribute;
      if (attribute == nullptr || Same_Saved_Value(a, b, row, column)) continue;
      out.push_back({std::string(table_name) + "[" + text::Whole_Text(row) + "]." + attribute,
                     Saved_Text(a, row, column), Saved_Text(b, row, column)});
    }
  }
}

}  // namespace

std::string List_Item_Text(std::span<const char* const> items, int position) {
  // Tested before the range, so that no selection is never shown as a number. In a list of three
  // items position 2 gives the third item and position 7 the text "7".
  if (position == kNoSelection) return "none";
  if (position >= 0 && static_cast<std::size_t>(position) < items.size()) return items[static_cast<std::size_t>(position)];
  return text::Whole_Text(position);
}

Result<ProjectContent> Load_Project(const fs::path& project_dir) {
  std::error_code ec;
  // With the error_code form a path that cannot be examined counts as no folder and fails here
  // instead of throwing.
  if (!fs::is_directory(project_dir, ec)) return Status::Failed("no project folder " + project_dir.string());
  // The name is taken from the absolute path, so that "." gives the name of the folder it stands
  // for and not a dot.
  fs::path folder = fs::absolute(project_dir).lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();  // a path given with a trailing slash
  ProjectContent content;
  content.name = folder.filename().string();
  const image::ProjectFiles files = image::Project_Files_In(project_dir);
  const Result<ParGenFileRead> communication = Read_ParGen_For_Window(files.ParGenFile);
  if (!communication) return communication.status();
  content.communication = communication->values;
  if (Status read = dali::Read_Device_File(files.DaliAccessFile, content.tables.devices); !read) return read;
  if (Status read = dali::Read_Dali2_File(files.Dali2AccessFile, content.tables.functions, content.tables.rules);
      !read) {
    return read;
  }
  // The compiler is given the file paths, not the tables read above, so the images follow from the
  // files as they are on disk at this moment.
  Result<image::BankImages> images = image::Compile_Configuration(files);
  if (!images) return images.status();
  content.images = std::move(*images);
  return content;
}

std::vector<FileValueChange> Changed_File_Values(const ProjectContent& a, const ProjectContent& b) {
  Changes changes;
  Add_Communication_Changes(a.communication, b.communication, changes);
  Add_Device_Changes(a.tables.devices, b.tables.devices, changes);
  Add_Row_Changes("rules", a.tables.rules, b.tables.rules, changes);
  Add_Row_Changes("functions", a.tables.functions, b.tables.functions, changes);
  return changes;
}

}  // namespace qm::report
