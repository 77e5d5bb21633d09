#pragma once

#include "core/app/program_state.h"
#include "core/platform/browser.h"
#include "core/platform/clock.h"
#include "core/platform/http_client.h"
#include "core/platform/icmp_echo.h"
#include "core/platform/process_launcher.h"
#include "ui/message_boxes.h"

namespace qm::ui {

// What every window works with: the program-wide state and the seams to the outside.
// The program builds it from the real implementations, tests from doubles.
struct AppContext {
  ProgramState& State;
  MessageBoxes& Boxes;
  Browser& Web_Browser;
  HttpClient& Http;
  EchoClient& Echo;
  ProcessLauncher& Launcher;
  Clock& Time;
};

}  // namespace qm::ui
