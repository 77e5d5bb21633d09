#include "core/report/handover_fields.h"

#include "core/base/text.h"
#include "core/i18n/text_encoding.h"
#include "core/platform/safe_file.h"
#include "core/platform/xml_document.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

// A field's text as the file can hold it: valid UTF-8, no control characters (DEL among
// them), nothing else XML cannot hold; a line end only in the notes (any other becomes a
// blank). These are words for the printed report, typed or pasted from other documents
// (which bring stray controls), not values the converter reads: they are cleaned, not
// refused.
std::string Storable(const std::string& text, bool lines) {
  const std::string repaired = Repair_Utf8(text);
  std::string out;
  for (std::size_t at = 0; at < repaired.size();) {
    const std::size_t start = at;
    const char32_t c = text::Next_Code_Point(repaired, at);
    if (c == '\r') continue;
    if (c == '\n' || c == '\t') {
      out += lines && c == '\n' ? '\n' : ' ';
    } else if (c != 0x7F && text::Xml_Can_Hold(c)) {
      out.append(repaired, start, at - start);
    }
  }
  return out;
}

// Whether Report.xml is there; a symbolic link that leads out of the project folder is not
// followed, as with the project files: its target's elements would be shown and kept.
Result<bool> Probe_Handover_File(const fs::path& path, const fs::path& project_dir) {
  if (Status inside = Check_Stays_Inside(path, project_dir); !inside) return inside;
  return Probe_Regular_File(path);
}

}  // namespace

Result<HandoverFields> Read_Handover_Fields(const fs::path& project_dir) {
  const fs::path path = project_dir / kHandoverFileName;
  const Result<bool> present = Probe_Handover_File(path, project_dir);
  if (!present) return present.status();
  HandoverFields fields;
  if (!*present) return fields;
  const Result<pugi::xml_document> doc = xml::Load_File(path);
  if (!doc) return doc.status();
  const pugi::xml_node root = xml::Top_Level_Element(*doc, kHandoverRoot);
  if (!root) return Status::Failed(path.string() + ": no <" + kHandoverRoot + "> element");
  for (std::size_t field = 0; field < kHandoverFieldCount; ++field) {
    fields.values[field] = xml::Child_Text(root, kHandoverElements[field]).value_or("");
  }
  return fields;
}

Status Write_Handover_Fields(const fs::path& project_dir, const HandoverFields& fields) {
  const fs::path path = project_dir / kHandoverFileName;
  const Result<bool> present = Probe_Handover_File(path, project_dir);
  if (!present) return present.status();
  Result<pugi::xml_document> doc = *present ? xml::Load_File(path) : Result(pugi::xml_document());
  if (!doc) return doc.status();
  pugi::xml_node root = xml::Top_Level_Element(*doc, kHandoverRoot);
  if (!root) root = doc->append_child(kHandoverRoot);
  for (std::size_t field = 0; field < kHandoverFieldCount; ++field) {
    pugi::xml_node element = xml::Child_Element(root, kHandoverElements[field]);
    if (!element) element = root.append_child(kHandoverElements[field]);
    element.remove_children();
    element.text().set(Storable(fields.values[field], field == kNotes).c_str());
  }
  return xml::Save_File(*doc, path);
}

}  // namespace qm::report
