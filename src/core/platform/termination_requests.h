#pragma once

#include <cstdint>

namespace qm {

// Requests from outside to end the program, turned into something its event loop waits on, so
// that it closes the normal way (saving what it saves on closing) instead of being cut off:
// SIGTERM and SIGINT on POSIX systems; on Windows Ctrl+C, Ctrl+Break and the closing of the
// console it was started from (the closing of a window and the end of the session come to the
// windows themselves there).

// Sets up the requests; runs first in main, so that a request during start-up is not lost: it
// waits until the event loop takes it. False when they could not be set up (the requests then
// keep the system's default action, which ends the program).
bool Install_Termination_Requests();

// What the event loop waits on: on POSIX systems a descriptor that is readable while a request
// waits; on Windows the HANDLE of an event set at each request and reset by the wait that
// sees it. -1 when the requests are not set up.
std::intptr_t Termination_Request_Handle();

// Takes the requests that wait, so that the handle no longer signals them; called once the
// event loop has seen the handle signalled.
void Take_Termination_Requests();

}  // namespace qm
