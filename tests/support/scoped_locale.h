#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace qm::test {

// Locales that write numbers with a decimal comma: what files must not follow. Windows names
// its locales otherwise.
#ifdef _WIN32
inline constexpr const char* kCommaLocales[] = {"German_Germany.1252", "Italian_Italy.1252"};
inline constexpr const char* kPlainLocale = "C";
#else
inline constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "it_IT.UTF-8"};
inline constexpr const char* kPlainLocale = "C.UTF-8";
#endif

// Puts the whole process under a locale while it lives, as the windowed program is
// once its toolkit has started (the C library's and the C++ global locale alike), and
// puts the previous ones back afterwards. The C++ library of the Windows build knows no
// named locale: there only the C runtime's locale is set, which is what printf-style
// formatting follows.
class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& name) : c_before_(std::setlocale(LC_ALL, nullptr)) {
#ifdef _WIN32
    active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
#else
    try {
      std::locale::global(std::locale(name));
      active_ = true;
    } catch (const std::runtime_error&) {
      active_ = false;
    }
#endif
  }
  ~ScopedLocale() {
    std::locale::global(cpp_before_);
    std::setlocale(LC_ALL, c_before_.c_str());
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // False when the machine has no such locale.
  bool Active() const { return active_; }

 private:
  std::locale cpp_before_;
  std::string c_before_;
  bool active_ = false;
};

inline std::string Locale_Missing(const std::string& name) {
#ifdef _WIN32
  return "locale " + name + " is not known to this system";
#else
  return "locale " + name + " is not generated on this machine (scripts/install-deps.sh generates it as root)";
#endif
}

}  // namespace qm::test
