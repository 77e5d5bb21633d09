#pragma once

#include "core/platform/status.h"
#include "updater/update_plan.h"

namespace qm::updater {

// Runs the plan while a window shows one progress bar per operation, and returns the exit
// code. A description that could not be read (`read` failed) is shown instead. The window
// closes by itself after a complete update and stays open after a failure.
int Run_With_Window(int argc, char** argv, const Status& read, const UpdatePlan& plan);

}  // namespace qm::updater
