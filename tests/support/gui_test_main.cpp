// Test main of the UI test programs. Their QApplication lives in a function-local
// static; destroying it at exit, after Qt's own global objects are gone, crashes.
// So the program runs the leak check itself and then ends without running static
// destructors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if QM_WITH_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

// The system font library keeps its configuration, loaded once by Qt's font
// database, for the life of the process: no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
#if QM_WITH_LEAK_CHECK
  __lsan_do_leak_check();
#endif
  std::_Exit(result);
}
