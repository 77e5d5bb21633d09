#include "core/platform/termination_requests.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>

#include <csignal>
#endif

namespace qm {
namespace {

// Whether the requests' handle is signalled within `wait_ms`.
bool Signalled(std::intptr_t handle, int wait_ms) {
#ifdef _WIN32
  return ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle), static_cast<DWORD>(wait_ms)) == WAIT_OBJECT_0;
#else
  pollfd waiting{static_cast<int>(handle), POLLIN, 0};
  return ::poll(&waiting, 1, wait_ms) == 1;
#endif
}

// Asks this program to end twice, as the system does; false where it cannot be asked alone. A
// Ctrl+C on Windows would reach every program of the console, the test's runner too.
bool Request_End() {
#ifdef _WIN32
  return false;
#else
  return std::raise(SIGTERM) == 0 && std::raise(SIGINT) == 0;
#endif
}

// The requests wait until they are taken, and several come as one; nothing ends the program.
TEST(TerminationRequests, WaitUntilTakenAndSeveralComeAsOne) {
  ASSERT_TRUE(Install_Termination_Requests());
  const std::intptr_t handle = Termination_Request_Handle();
  ASSERT_NE(handle, -1);
  EXPECT_FALSE(Signalled(handle, 0)) << "no request yet";
  if (!Request_End()) GTEST_SKIP() << "no request can be sent to this program alone";
  EXPECT_TRUE(Signalled(handle, 0)) << "the requests wait until taken";
  Take_Termination_Requests();
  EXPECT_FALSE(Signalled(handle, 0)) << "both requests were taken at once";
#ifndef _WIN32
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
#endif
}

}  // namespace
}  // namespace qm
