#pragma once

#include <filesystem>

#include "core/i18n/language_file.h"
#include "core/i18n/ui_strings.h"
#include "support/full_project.h"
#include "support/temp_workspace.h"

namespace qm::test {

// The full project written once for a whole benchmark run, with the English texts.
struct ReportBenchProject {
  ReportBenchProject() {
    Init_Lang_Table(strings);
    ok = Write_Full_Project(Dir());
  }
  std::filesystem::path Dir() const { return workspace.Root() / "Full"; }

  TempWorkspace workspace;
  UiStrings strings;
  bool ok = false;
};

inline const ReportBenchProject& Report_Bench_Project() {
  static const ReportBenchProject project;
  return project;
}

}  // namespace qm::test
