#pragma once

// Setting and removing variables of this process's environment, on every system.

#include <cstdlib>
#include <ctime>
#include <string>

namespace qm::test {

inline void Set_Environment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void Unset_Environment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// TZ set (or removed when `zone` is null) and the C library's time zone read anew.
inline void Set_Time_Zone(const char* zone) {
  if (zone != nullptr) {
    Set_Environment("TZ", zone);
  } else {
    Unset_Environment("TZ");
  }
#ifdef _WIN32
  ::_tzset();
#else
  ::tzset();
#endif
}

}  // namespace qm::test
