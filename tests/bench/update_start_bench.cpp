// Time from "Execute Update Firmware" to the start of the updater with a device that answers
// (127.0.0.1): two echo attempts, the update description, the spawn of the updater.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <fstream>
#include <optional>

#include "core/platform/icmp_echo_client.h"
#include "core/platform/posix_process_launcher.h"
#include "core/update/updater_launch.h"
#include "support/ui_context.h"
#include "support/update_files.h"
#include "ui/boot_dialog.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// The real launcher, noting when the updater is started.
class TimedLauncher final : public qm::ProcessLauncher {
 public:
  qm::Status Start(const fs::path& program, const std::vector<std::string>& arguments) override {
    started_at = Steady::now();
    return real.Start(program, arguments);
  }
  bool Is_Running() override { return real.Is_Running(); }
  std::optional<int> Exit_Code() override { return real.Exit_Code(); }

  qm::PosixProcessLauncher real;
  Steady::time_point started_at;
};

void BM_ExecuteToUpdaterStart(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "update_start_bench";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  qm::test::UiTestContext ctx;
  ctx.state.LastIpAddress = "127.0.0.1";
  ctx.state.ActiveProjectDir = ctx.workspace.Root() / "PROJECTS" / "P1";
  // The files the update writes: the plan is checked before the updater starts.
  qm::UpdateRequest files;
  files.master_dir = ctx.state.MasterDir;
  files.active_project_dir = ctx.state.ActiveProjectDir;
  qm::test::Write_Update_Files(files);
  const fs::path updater = ctx.workspace.Root() / qm::kUpdaterFileName;
  std::ofstream(updater) << "#!/bin/sh\nexit 0\n";
  fs::permissions(updater, fs::perms::owner_all);
  qm::IcmpEchoClient echo;
  if (echo.Echo("127.0.0.1", "127.0.0.1", 1000).kind != qm::EchoResult::Kind::Reply) {
    state.SkipWithError("no ICMP echo on this system");
    return;
  }
  TimedLauncher launcher;
  qm::SteadyClock clock;
  qm::ui::AppContext context{ctx.state, ctx.boxes, ctx.browser, ctx.http, echo, launcher, clock};
  qm::ui::TFBoot dialog(context);
  dialog.show();
  QPushButton* execute = dialog.findChild<QPushButton*>("Btn_Update");
  for (auto _ : state) {
    const Steady::time_point clicked = Steady::now();
    execute->click();
    state.SetIterationTime(std::chrono::duration<double>(launcher.started_at - clicked).count());
  }
}
BENCHMARK(BM_ExecuteToUpdaterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
