/*
 * Compiles a project folder into its three bank files and reports the outcome. The folder and its
 * bin are tested first; Compile_Checked then does the locking, loading, checking, building and
 * writing in one call, and the failure it returns picks the exit code. The report, text or JSON,
 * is put together only after that call succeeded, from the images still in memory.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/check_gate.h"
#include "cli/commands.h"
#include "core/base/number_text.h"
#include "core/base/path_text.h"
#include "core/image/compile.h"

namespace qm::cli {
namespace {

// The value 2 is skipped because the syntax table below gives it to wrong arguments.
enum ExitCode { kWritten = 0, kFailed = 1, kCheckFailed = 3 };

int Compile(const ParsedArgs& args, Output& out) {
  const std::filesystem::path project_dir = text::Path_Of_Text(args.positionals()[0]);
  if (const Status project = image::Check_Project_Folder(project_dir); !project) {
    return out.Fail(kFailed, project.message());
  }
  std::error_code ec;
  // The error_code overload does not throw: a bin that is missing, unreachable or no directory
  // ends here with 1, before the lock is taken or the check runs.
  if (!std::filesystem::is_directory(project_dir / "bin", ec)) {
    return out.Fail(kFailed, "the project has no bin folder " + text::Path_Text(project_dir / "bin"));
  }

  CheckedCompile compiled = Compile_Checked(project_dir, !args.Has("--no-check"), "compile");
  // Attached before the failure tests, so that a refused compile hands over its problems too. The
  // check is absent after --no-check or when the lock was not obtained; once moved from, its
  // contents must not be read again.
  if (compiled.checked) out.Attach_Check(std::move(*compiled.checked));
  // Must come before the general test below: a refusal by the check leaves the message empty, so
  // that branch would report a blank error with 1 instead of 3.
  if (compiled.failure == CheckedCompile::Failure::Check) return out.Fail(kCheckFailed, kCheckRefusal);
  if (compiled.failure != CheckedCompile::Failure::None) return out.Fail(kFailed, compiled.message);
  const image::BankImages& images = compiled.images;
  const bool unchanged = compiled.written == SetWrite::Unchanged;
  // Holds pointers into compiled, not copies of the images, so compiled must outlive both loops
  // below.
  const std::pair<const char*, const std::vector<std::uint8_t>*> files[] = {{image::kBankFileName, &images.Bank},
                                                               {image::kEsp32_1FileName, &images.Esp32_1},
                                                               {image::kEsp32_2FileName, &images.Esp32_2}};
  if (!out.json()) {
    // An unchanged set is still a success: the three files are listed with their sizes and the
    // code is 0.
    if (unchanged) out.Line("the bank files are unchanged; nothing rewritten");
    for (const auto& [name, image] : files) {
      out.Line(text::Path_Text(project_dir / "bin" / name) + " (" + text::Whole_Text(image->size()) + " bytes)");
    }
    return kWritten;
  }
  json::Writer document = out.Result(kWritten);
  document.Member("unchanged", unchanged);
  document.Key("files").Begin_Array();
  for (const auto& [name, image] : files) {
    const std::string path = text::Path_Text(project_dir / "bin" / name);
    document.Begin_Object().Member("path", path).Member("bytes", image->size()).End_Object();
  }
  document.End_Array();
  return out.Write(document, kWritten);
}

const CommandSyntax& Compile_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli compile",
      .positionals = {"PROJECT_DIR"},
      .required_positionals = 1,
      .description =
          "Compiles the project in PROJECT_DIR (ParGen.xml, DALI_Access.xml, DALI2_Access.xml;\n"
          "a missing file leaves its sections at their defaults) into PROJECT_DIR/bin/bank.bin,\n"
          "bank_ESP32_1.bin and bank_ESP32_2.bin. The bin folder must exist (project creation\n"
          "makes it); nothing else is created. A file that is not well-formed XML, no regular\n"
          "file or a symbolic link out of the project stops the compile before any bank file is\n"
          "written; so does a bin folder that links out of the project. The three files change\n"
          "together: the old set or the new one, never a mix, even after a crash or a power\n"
          "loss. Bank files that come out byte for byte as bin holds them are not rewritten\n"
          "(their modification times stay). One writer of a project at a time: a compile\n"
          "waits a few seconds for another writer, then fails naming it.\n"
          "\n"
          "The project check (quillmere-cli check) runs first and its problems are printed on\n"
          "stderr: warnings stop nothing, errors stop the compile before anything is written.",
      .options = {{"--no-check", "", "compile without the check"}, Json_Option()},
      .exit_codes = {{kWritten, "written"},
                     {kFailed, "compile or write failed, or the output cannot be written"},
                     {2, "wrong arguments"},
                     {kCheckFailed, "the check found errors (nothing written)"}}};
  return syntax;
}

}  // namespace

const Command kCompileCommand = {
    "compile",
    "check a project and compile it into its three bank files",
    Compile_Syntax,
    Compile,
};

}  // namespace qm::cli
