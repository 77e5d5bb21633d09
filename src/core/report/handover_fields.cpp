#include "core/report/handover_fields.h"

#include "core/i18n/text_encoding.h"
#include "core/platform/xml_document.h"

namespace qm::report {
namespace {

namespace fs = std::filesystem;

// A field's text as the file can hold it: valid UTF-8, no control characters; a line
// end only in the notes (any other becomes a blank).
std::string Storable(const std::string& text, bool lines) {
  std::string out;
  for (const char c : Repair_Utf8(text)) {
    if (c == '\r') continue;
    if (c == '\n' || c == '\t') {
      out += lines && c == '\n' ? '\n' : ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out += c;
    }
  }
  return out;
}

}  // namespace

Status Read_Handover_Fields(const fs::path& project_dir, HandoverFields& fields) {
  fields = {};
  const fs::path path = project_dir / kHandoverFileName;
  const Result<bool> present = Probe_Regular_File(path);
  if (!present || !*present) return present.status();
  const Result<pugi::xml_document> doc = xml::Load_File(path);
  if (!doc) return doc.status();
  const pugi::xml_node root = xml::Top_Level_Element(*doc, kHandoverRoot);
  if (!root) return Status::Failed(path.string() + ": no <" + kHandoverRoot + "> element");
  for (std::size_t field = 0; field < kHandoverFieldCount; ++field) {
    fields.values[field] = xml::Child_Text(root, kHandoverElements[field]).value_or("");
  }
  return Status::Ok();
}

Status Write_Handover_Fields(const fs::path& project_dir, const HandoverFields& fields) {
  const fs::path path = project_dir / kHandoverFileName;
  const Result<bool> present = Probe_Regular_File(path);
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
