#pragma once

#include <gtest/gtest.h>

// The first line of a test that needs what only POSIX systems have (fork, signals, FIFOs,
// file modes, devices): on Windows it says what and skips. A body that does not compile there
// stands in `#ifndef _WIN32` after it.
#ifdef _WIN32
#define QM_POSIX_ONLY(what) GTEST_SKIP() << "needs POSIX: " << what
#else
#define QM_POSIX_ONLY(what) static_cast<void>(0)
#endif
