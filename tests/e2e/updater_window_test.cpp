// The stand-in updater's progress window is a module of its own: a headless run loads no Qt
// at all, and the module, loaded with a display, runs the plan it is handed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/own_program.h"
#include "support/run_program.h"
#include "support/temp_workspace.h"
#include "updater/window_module.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using updater::WindowRun;

const fs::path kBinDir = QM_BIN_DIR;

// Sets an environment variable for the programs this test starts, and restores it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UpdaterWindowModule, AHeadlessRunLoadsNoQt) {
  test::TempWorkspace scratch;
  struct Case {
    const char* display;
    std::vector<std::string> args;
  };
  // Without a description the updater ends at once with exit code 1, after choosing its face.
  for (const Case& run_case : {Case{nullptr, {}}, Case{":99", {"--headless"}}}) {
    SCOPED_TRACE(run_case.display == nullptr ? "no display" : "display and --headless");
    ScopedEnvironment display("DISPLAY", run_case.display);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnvironment platform("QT_QPA_PLATFORM", nullptr);
    ScopedEnvironment trace("LD_DEBUG", "libs");
    std::vector<std::string> argv = {(kBinDir / "Ethernet_Update.exe").string()};
    argv.insert(argv.end(), run_case.args.begin(), run_case.args.end());
    const test::ProgramRun run = test::Run_Program(argv, scratch.Root());
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("calling init:"), std::string::npos) << "LD_DEBUG shows the loaded libraries";
    EXPECT_EQ(run.err.find("libQt6"), std::string::npos) << run.err;
  }
}

#ifdef QM_WITH_UI
// Every operation reported done, and the result the updater's own run would give.
updater::UpdateResult Finished_Plan(const updater::UpdatePlan& plan, updater::UpdateReport& report) {
  for (std::size_t index = 0; index < plan.operations.size(); ++index) {
    report.Operation_Started(index, plan.operations[index]);
    report.Operation_Progress(index, 10, 10, true);
  }
  return {updater::kUpdated, "The update is complete."};
}

TEST(UpdaterWindowModule, TheWindowRunsThePlanAndClosesAfterSuccess) {
  const auto run_with_window = reinterpret_cast<updater::RunWithWindowFunction>(
      Module_Function(kBinDir / updater::Window_Module_File_Name(), updater::kRunWithWindowSymbol));
  ASSERT_NE(run_with_window, nullptr);
  ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
  const Status read = Status::Ok();
  updater::UpdatePlan plan{"127.0.0.1", 4000, {{flash::Target::Main, "a.bin", 0x8000, true, false}}};
  char name[] = "Ethernet_Update.exe";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(run_with_window(1, argv, WindowRun{&read, &plan, &Finished_Plan}), updater::kUpdated);
}
#endif

}  // namespace
}  // namespace qm
