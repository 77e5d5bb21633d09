#pragma once

#include <string>

#include "core/platform/own_program.h"
#include "core/platform/status.h"
#include "updater/update_plan.h"
#include "updater/update_run.h"

namespace qm::updater {

// The progress window lives in a module of its own (Ethernet_Update_window.so or .dll beside the
// updater), loaded only when there is a display, so that a headless run never loads Qt.
// The module gets the plan and the updater's own way to run it, and links nothing of the
// updater itself.
struct WindowRun {
  const Status* read = nullptr;  // how reading the description went
  const UpdatePlan* plan = nullptr;
  UpdateResult (*run_plan)(const UpdatePlan& plan, UpdateReport& report) = nullptr;
};

// The module's one entry point; returns the updater's exit code.
using RunWithWindowFunction = int (*)(int argc, char** argv, const WindowRun& run);
inline constexpr const char* kRunWithWindowSymbol = "qm_updater_run_with_window";
inline std::string Window_Module_File_Name() { return std::string("Ethernet_Update_window") + kModuleSuffix; }

}  // namespace qm::updater
