/*
 * Maps a language name to Qt's code for it and keeps at most one Qt translator installed, held in
 * a static between calls.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <memory>
#include <utility>

namespace qm::ui {

QString Qt_Language_Code(const std::string& language_name) {
  // The shipped language files, by the names they carry.
  static constexpr std::array<std::pair<const char*, const char*>, 2> kCodes{{{"Italiano", "it"}, {"Deutsch", "de"}}};
  for (const auto& [name, code] : kCodes) {
    if (language_name == name) return QString::fromLatin1(code);
  }
  return {};
}

void Follow_Language_In_Qt(const std::string& language_name) {
  static std::unique_ptr<QTranslator> installed;
  // The translator in place comes off before the new name is looked up, so a name without a code
  // leaves none installed.
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString code = Qt_Language_Code(language_name);
  if (code.isEmpty()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  QCoreApplication::installTranslator(translator.get());
  // Installing does not pass ownership to Qt; the static keeps the translator alive.
  installed = std::move(translator);
}

}  // namespace qm::ui
