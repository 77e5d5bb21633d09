#include "cli/check_gate.h"

#include <cstdio>

#include "core/base/text.h"
#include "core/i18n/language_file.h"

namespace qm::cli {

check::ProjectCheck Check_Before_Compile(const std::filesystem::path& project_dir, const char* command,
                                         bool name_project) {
  UiStrings strings;
  Init_Lang_Table(strings);
  check::ProjectCheck result = check::Check_Project(image::Project_Files_In(project_dir), strings);
  const std::string project = name_project ? text::Printable(project_dir.string()) + ": " : "";
  for (const check::Problem& problem : result.problems) {
    std::fprintf(stderr, "quillmere-cli %s: %s%s\n", command, project.c_str(),
                 text::Printable(check::Problem_Line(problem)).c_str());
  }
  return result;
}

const char* const kCheckRefusal = "the project has errors; nothing written (--no-check compiles all the same)";

void Say_Unchecked(const char* command, const std::filesystem::path& project_dir, bool name_project) {
  const std::string project = name_project ? text::Printable(project_dir.string()) + ": " : "";
  std::fprintf(stderr, "quillmere-cli %s: %s--no-check: the project is compiled without its check\n", command,
               project.c_str());
}

}  // namespace qm::cli
