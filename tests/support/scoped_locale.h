#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace qm::test {

// Locales that write numbers with a decimal comma: what files must not follow.
inline constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "it_IT.UTF-8"};

// Puts the whole process under a locale while it lives, as the windowed program is
// once its toolkit has started (the C library's and the C++ global locale alike), and
// puts the previous ones back afterwards.
class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& name) : c_before_(std::setlocale(LC_ALL, nullptr)) {
    try {
      std::locale::global(std::locale(name));
      active_ = true;
    } catch (const std::runtime_error&) {
      active_ = false;
    }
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
  return "locale " + name + " is not generated on this machine (scripts/install-deps.sh generates it as root)";
}

}  // namespace qm::test
