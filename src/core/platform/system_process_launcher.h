#pragma once

// The process launcher of the system the program runs on.
#ifdef _WIN32
#include "core/platform/windows_process_launcher.h"
namespace qm {
using SystemProcessLauncher = WindowsProcessLauncher;
}
#else
#include "core/platform/posix_process_launcher.h"
namespace qm {
using SystemProcessLauncher = PosixProcessLauncher;
}
#endif
