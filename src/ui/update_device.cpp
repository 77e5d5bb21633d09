#include "ui/update_device.h"

#include "core/base/number_text.h"
#include "core/check/project_check.h"
#include "core/image/compile.h"
#include "core/platform/project_lock.h"

namespace qm::ui {
namespace {

constexpr int kProblemsTitle = 2864;
constexpr int kGoOnDespiteErrors = 2865;
constexpr int kGoOnDespiteWarnings = 2866;

// The project check's problems as the list before the compile: severity, file, row, text.
ListQuestion Problems_Question(const check::ProjectCheck& result, const UiStrings& strings) {
  ListQuestion question;
  question.title = strings[kProblemsTitle];
  question.headers = {"", strings[2867], strings[2868], strings[2869]};
  for (const check::Problem& problem : result.problems) {
    const bool error = problem.severity == Severity::Error;
    question.rows.push_back({strings[check::Severity_Text(problem.severity)], std::string(problem.file),
                             problem.row > 0 ? text::Whole_Text(problem.row) : std::string(), std::string(problem.text)});
    question.row_is_error.push_back(error);
  }
  const bool errors = result.Has_Errors();
  question.question = strings[errors ? kGoOnDespiteErrors : kGoOnDespiteWarnings];
  // Going on despite errors compiles a project that the converter may not run.
  question.safe = errors ? Answer::No : Answer::Yes;
  return question;
}

// Whether the compile may go on: at once for a clean project, else as the user says.
bool Checked_Or_Confirmed(AppContext& context, const image::ProjectFiles& files) {
  const check::ProjectCheck result = check::Check_Project(files, context.State.Strings);
  // Information alone asks nothing: it is listed by the check and the report.
  if (!result.Has_Errors() && !result.Has_Warnings()) return true;
  return context.Boxes.Ask_Over_List(Problems_Question(result, context.State.Strings));
}

}  // namespace

void Update_Device(AppContext& context, TFBoot& boot) {
  const ProgramState& state = context.State;
  const image::ProjectFiles files{state.ParGenFile, state.DaliAccessFile, state.Dali2AccessFile};
  if (!Checked_Or_Confirmed(context, files)) return;
  // The files are read again under the lock: they may have changed while the question was open.
  Result<ProjectLock> lock = Lock_Project(state.ActiveProjectDir, "quillmere (update)");
  if (!lock) {
    context.Boxes.Error(lock.message());
    return;
  }
  const Result<image::BankImages> images = image::Compile_Configuration(files);
  if (!images) {
    context.Boxes.Error(images.message());
    return;
  }
  // Bank files that could not be written would leave the updater with stale or no images.
  if (Result<SetWrite> written = image::Write_Bank_Files(state.ActiveProjectDir, *images); !written) {
    context.Boxes.Error(written.message());
    return;
  }
  lock->Release();
  boot.Form_Type = 1;
  boot.exec();
}

}  // namespace qm::ui
