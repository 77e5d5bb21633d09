#include "core/update/updater_launch.h"

namespace qm {

ProgramRun Start_Program(ProcessLauncher& launcher, Clock& clock, UpdateProgress& progress,
                         const std::filesystem::path& program, std::int64_t max_wait_ms) {
  ProgramRun run;
  if (Status started = launcher.Start(program); !started) {
    run.start_failure = started.message();
    return run;
  }
  const std::int64_t start_us = clock.Now_Us();
  while (launcher.Is_Running()) {
    const std::int64_t elapsed_us = clock.Now_Us() - start_us;
    if (elapsed_us >= max_wait_ms * 1000) {
      run.kind = ProgramRun::Kind::StillRunning;
      return run;
    }
    launcher.Wait_For_End(clock, kUpdaterPollMs * 1000);
    progress.Updater_Pause((clock.Now_Us() - start_us) / 1000);
  }
  run.kind = ProgramRun::Kind::Ended;
  run.exit_code = launcher.Exit_Code();
  return run;
}

}  // namespace qm
