#include "core/app/settings.h"

#include <pugixml.hpp>

#include "core/platform/xml_document.h"

namespace qm {
namespace {

constexpr const char* kSettingFileName = "Quillmere.xml";
constexpr const char* kSettingRoot = "Conf_Settings";

// One persisted value: where it lives in the document and which member of the state
// holds it. Exactly one of `text` and `flag` is set; a flag is stored as "1" or "0". A
// value `kept_only_when_set` is written only when it is not empty, so that the files of
// those who never set it stay as they were.
struct SettingValue {
  const char* group;
  const char* element;
  std::string ProgramState::*text;
  bool ProgramState::*flag;
  const char* fallback;
  bool kept_only_when_set = false;
};

// The document order; values of one group stand together.
constexpr SettingValue kSettingValues[] = {
    {"lastproj", "projectname", &ProgramState::ActiveProjectName, nullptr, ""},
    {"lastipadd", "ipaddress", &ProgramState::LastIpAddress, nullptr, kDefaultIpAddress},
    {"lastlang", "language", &ProgramState::LanguageName, nullptr, "English"},
    {"lastinternet", "enable_internet", nullptr, &ProgramState::EnableInternet, ""},
    {"lastinternet", "enable_update", nullptr, &ProgramState::EnableUpdate, ""},
    {"lastinternet", "enable_jump_field_tables", nullptr, &ProgramState::EnableJumpFieldTables, ""},
    {"lastinternet", "Double_Click_Auto_Size", nullptr, &ProgramState::DoubleClickAutoSize, ""},
    {"windows_updater", "wine_program", &ProgramState::WineProgram, nullptr, "", true},
};

// Each value is looked up on its own from the first top-level node, whatever it is:
// a document that starts with a comment or a declaration yields every default.
void Apply_Setting_Document(ProgramState& state, const pugi::xml_document* doc) {
  const pugi::xml_node root = doc ? xml::First_Top_Level_Node(*doc) : pugi::xml_node();
  for (const SettingValue& value : kSettingValues) {
    const std::optional<std::string> stored =
        xml::Child_Text(xml::Child_Element(root, value.group), value.element);
    if (value.text) {
      state.*value.text = stored ? *stored : value.fallback;
    } else {
      // Only the exact text "1" is true; "true", " 1" or "01" are not.
      state.*value.flag = stored && *stored == "1";
    }
  }
}

void Build_Setting_Document(pugi::xml_document& doc, const ProgramState& state) {
  pugi::xml_node root = doc.append_child(kSettingRoot);
  pugi::xml_node group;
  for (const SettingValue& value : kSettingValues) {
    const std::string text = value.text ? state.*value.text : (state.*value.flag ? "1" : "0");
    if (value.kept_only_when_set && text.empty()) continue;
    if (!group || std::string_view(group.name()) != value.group) group = root.append_child(value.group);
    xml::Append_Text_Element(group, value.element, text);
  }
}

}  // namespace

std::filesystem::path Setting_File(const ProgramState& state) { return state.ExeDir / kSettingFileName; }

void Read_Setting(ProgramState& state) {
  const std::filesystem::path path = Setting_File(state);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Apply_Setting_Document(state, nullptr);
  const Result<pugi::xml_document> doc = xml::Load_File(path, kMaxSettingsFileSize);
  Apply_Setting_Document(state, doc ? &*doc : nullptr);
}

void Read_Setting_Buffer(ProgramState& state, std::string_view bytes) {
  const Result<pugi::xml_document> doc = xml::Load_Buffer(bytes);
  Apply_Setting_Document(state, doc ? &*doc : nullptr);
}

std::string Setting_Document_Text(const ProgramState& state) {
  pugi::xml_document doc;
  Build_Setting_Document(doc, state);
  return xml::Serialize(doc);
}

Status Save_Setting(const ProgramState& state) {
  pugi::xml_document doc;
  Build_Setting_Document(doc, state);
  return xml::Save_File(doc, Setting_File(state));
}

}  // namespace qm
