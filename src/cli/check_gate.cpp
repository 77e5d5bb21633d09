#include "cli/check_gate.h"

#include <cstdio>

#include "core/base/text.h"
#include "core/i18n/language_file.h"

namespace qm::cli {

bool Check_Before_Compile(const std::filesystem::path& project_dir, const char* command) {
  UiStrings strings;
  Init_Lang_Table(strings);
  const check::ProjectCheck result =
      check::Check_Project(image::Project_Files_In(project_dir), strings);
  for (const check::Problem& problem : result.problems) {
    std::fprintf(stderr, "quillmere-cli %s: %s\n", command, text::Printable(check::Problem_Line(problem)).c_str());
  }
  return !result.Has_Errors();
}

const char* const kCheckRefusal = "the project has errors; nothing written (--no-check compiles all the same)";

void Say_Unchecked(const char* command) {
  std::fprintf(stderr, "quillmere-cli %s: --no-check: the project is compiled without its check\n", command);
}

}  // namespace qm::cli
