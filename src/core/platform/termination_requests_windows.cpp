#include "core/platform/termination_requests.h"

#include <windows.h>

namespace qm {

namespace {

// Set by the console's handler at each request; auto-reset, so the wait that sees it takes it.
HANDLE request_event = nullptr;

// Windows ends the program as soon as the handler of a console's closing (or of the end of the
// session, for a program with a console) returns, and at the latest after about five seconds.
// The handler therefore sleeps a little less than that: the program's own close ends the
// process (and the sleep) as soon as it is done.
constexpr DWORD kCloseWaitMs = 4500;

BOOL WINAPI On_Console_Request(DWORD request) {
  switch (request) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::SetEvent(request_event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ::SetEvent(request_event);
      ::Sleep(kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool Install_Termination_Requests() {
  if (request_event == nullptr) request_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return request_event != nullptr && ::SetConsoleCtrlHandler(On_Console_Request, TRUE) != 0;
}

std::intptr_t Termination_Request_Handle() {
  return request_event == nullptr ? -1 : reinterpret_cast<std::intptr_t>(request_event);
}

// The wait that saw the event has reset it.
void Take_Termination_Requests() {}

}  // namespace qm
