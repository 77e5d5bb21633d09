/*
 * Keeps the active project in ProgramState in step with a folder directly under ProjectsDir.
 * Create_Project and Open_Project test the name before joining it to that path, set the project's
 * name and folder, and then call Set_Files, which derives the file paths. An empty
 * ActiveProjectDir is the sign that no project is active. List_Projects and Preselect_Project
 * supply the choices for opening one.
 */
#include "core/app/projects.h"

#include <algorithm>
#include <system_error>

#include "core/base/text.h"
#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm {
namespace {

bool Is_Control_Character(std::string_view name, size_t at) {
  // Without the cast, bytes from 0x80 up could be negative and pass for control characters,
  // refusing names with accented letters.
  const auto byte = static_cast<unsigned char>(name[at]);
  if (byte < 0x20 || byte == 0x7F) return true;
  // U+0080 to U+009F, written in UTF-8 as C2 80 to C2 9F.
  const bool c1 = byte == 0xC2 && at + 1 < name.size() && static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
                  static_cast<unsigned char>(name[at + 1]) <= 0x9F;
  return c1;
}

}  // namespace

bool Is_Safe_Project_Name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t at = 0; at < name.size(); ++at) {
    if (name[at] == '/' || name[at] == '\\' || Is_Control_Character(name, at)) return false;
  }
  return true;
}

void Set_Files(ProgramState& state) {
  if (!state.Has_Active_Project()) {
    state.ParGenFile.clear();
    state.DaliAccessFile.clear();
    state.Dali2AccessFile.clear();
    return;
  }
  state.ParGenFile = state.ActiveProjectDir / kParGenFileName;
  state.DaliAccessFile = state.ActiveProjectDir / dali::kDeviceFileName;
  state.Dali2AccessFile = state.ActiveProjectDir / dali::kDali2FileName;
}

std::optional<int> Create_Project(ProgramState& state, const std::string& name) {
  if (name.empty()) return kTextProjectNameEmpty;
  if (!Is_Safe_Project_Name(name)) return kTextProjectFolderNotCreated;
  const std::filesystem::path folder = state.ProjectsDir / name;
  std::error_code ec;
  // A plain file of that name passes this test and fails at the creation below, giving 105 instead
  // of 106.
  if (std::filesystem::is_directory(folder, ec)) return kTextProjectFolderExists;
  // One level only: a missing PROJECTS folder is a failure, not something to make.
  if (!std::filesystem::create_directory(folder, ec)) return kTextProjectFolderNotCreated;
  std::filesystem::create_directories(folder / "bin", ec);  // a missing bin is not reported
  // The state changes only from here on, so a refusal leaves the former project active.
  state.ActiveProjectName = name;
  state.ActiveProjectDir = folder;
  Set_Files(state);
  return std::nullopt;
}

std::vector<std::string> List_Projects(const std::filesystem::path& projects_dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be listed gives an empty list, and an error on the way ends the loop with
  // the names found so far.
  for (std::filesystem::directory_iterator it(projects_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Kept apart from `ec`, so that an entry whose kind cannot be read is skipped without ending
    // the listing.
    std::error_code kind_ec;
    if (it->is_directory(kind_ec) && Is_Safe_Project_Name(name)) names.push_back(std::move(name));
  }
  return names;
}

int Preselect_Project(const std::vector<std::string>& names, const ProgramState& state) {
  if (names.empty()) return -1;
  // Taken from the folder, since ActiveProjectName can hold a name that Open_Project did not
  // accept.
  const std::string active = state.Has_Active_Project() ? state.ActiveProjectDir.filename().string() : "";
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const std::string& name) { return text::Equal_Ignoring_Case(name, active); });
  return found == names.end() ? 0 : static_cast<int>(found - names.begin());
}

void Open_Project(ProgramState& state, const std::string& name) {
  state.ActiveProjectName = name;
  // The disk is not asked: a safe name becomes active even if its folder does not exist.
  if (Is_Safe_Project_Name(name)) {
    state.ActiveProjectDir = state.ProjectsDir / name;
  } else {
    state.ActiveProjectDir.clear();
  }
  Set_Files(state);
}

}  // namespace qm
