#include "core/platform/termination_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qm {

namespace {

// Read and write ends of the pipe between the signal handler and the event loop.
int request_pipe[2] = {-1, -1};

// Only async-signal-safe work: one write, errno kept for the interrupted code.
void On_Termination_Signal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  if (::write(request_pipe[1], &byte, 1) < 0) {
    // The pipe is full: a request is already waiting.
  }
  errno = saved_errno;
}

}  // namespace

bool Install_Termination_Requests() {
  // The pipe is made once; the handlers are put (back) in place at every call.
  if (request_pipe[0] < 0 && ::pipe2(request_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    request_pipe[0] = request_pipe[1] = -1;
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = On_Termination_Signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

std::intptr_t Termination_Request_Handle() { return request_pipe[0]; }

void Take_Termination_Requests() {
  char bytes[64];
  while (request_pipe[0] >= 0 && ::read(request_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace qm
