#include "cli/check_gate.h"

#include <cstdio>

#include "cli/device_check.h"
#include "core/base/text.h"
#include "core/i18n/language_file.h"
#include "core/platform/project_lock.h"

namespace qm::cli {

check::ProjectCheck Check_Before_Compile(const image::LoadedProject& loaded, const std::filesystem::path& project_dir,
                                         const char* command, bool name_project) {
  check::ProjectCheck result = check::Check_Loaded_Project(loaded, Built_In_Strings());
  const std::string lead = std::string("quillmere-cli ") + command + ": " +
                           (name_project ? text::Printable(project_dir.string()) + ": " : "");
  // A full project has hundreds of warnings: the lines go out a batch of whole lines per
  // write, from one buffer whose room serves every batch (one buffer for all of them
  // would be some hundred kilobytes of fresh memory, grown and copied several times).
  constexpr std::size_t kBatchBytes = 16 * 1024;
  std::string lines;
  lines.reserve(2 * kBatchBytes);
  std::string line;  // one problem's as the check gives it; its room serves every line
  for (const check::Problem& problem : result.problems) {
    line.clear();
    check::Append_Problem_Line(line, problem);
    lines += lead;
    text::Append_Printable(lines, line);
    lines += '\n';
    if (lines.size() >= kBatchBytes) {
      std::fwrite(lines.data(), 1, lines.size(), stderr);
      lines.clear();
    }
  }
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  return result;
}

const char* const kCheckRefusal = "the project has errors; nothing written (--no-check compiles all the same)";

void Say_Unchecked(const char* command, const std::filesystem::path& project_dir, bool name_project) {
  const std::string project = name_project ? text::Printable(project_dir.string()) + ": " : "";
  std::fprintf(stderr, "quillmere-cli %s: %s--no-check: the project is compiled without its check\n", command,
               project.c_str());
}

CheckedCompile Compile_Checked(const std::filesystem::path& project_dir, bool check, const char* command,
                               bool name_project) {
  using Failure = CheckedCompile::Failure;
  CheckedCompile compiled;
  const Result<ProjectLock> lock = Lock_Project(project_dir, std::string("quillmere-cli ") + command);
  if (!lock) {
    compiled.failure = Failure::Locked;
    compiled.message = lock.message();
    return compiled;
  }
  const image::LoadedProject project = image::Load_Project(image::Project_Files_In(project_dir));
  if (!check) {
    Say_Unchecked(command, project_dir, name_project);
  } else {
    compiled.checked = Check_Before_Compile(project, project_dir, command, name_project);
    if (compiled.checked->Has_Errors()) {
      compiled.failure = Failure::Check;
      return compiled;
    }
  }
  if (const Status failed = project.First_Failure(); !failed) {
    compiled.failure = Failure::Compile;
    compiled.message = failed.message();
    return compiled;
  }
  compiled.images = image::Build_Bank_Images(project.Documents());
  const Result<SetWrite> written = image::Write_Bank_Files(project_dir, compiled.images);
  if (!written) {
    compiled.failure = Failure::Write;
    compiled.message = written.message();
    return compiled;
  }
  compiled.written = *written;
  return compiled;
}

}  // namespace qm::cli
