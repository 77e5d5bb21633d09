#pragma once

// The configurator's windows in one shipped language, as an engineer who chose it sees them,
// for the tests that look at every control of every window.

#include <QApplication>
#include <QTabWidget>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/startup.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_access_window.h"
#include "ui/main_window.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/par_gen_window.h"
#include "ui/qt_translations.h"
#include "ui/soft_options_dialog.h"

namespace qm::test {

class WindowsInLanguage {
 public:
  // The language is taken as the options dialog takes it, the About box made after.
  WindowsInLanguage(UiTestContext& ui, const std::string& language)
      : main_(With_Language_Folder(ui, language)) {
    ui.state.LanguageName = language;
    Load_Language(ui.state);
    ui::Follow_Language_In_Qt(language);
    main_.Change_Language();
    about_.emplace(ui.context);
  }
  ~WindowsInLanguage() { ui::Follow_Language_In_Qt("English"); }
  WindowsInLanguage(const WindowsInLanguage&) = delete;
  WindowsInLanguage& operator=(const WindowsInLanguage&) = delete;

  std::vector<QWidget*> All() {
    return {&main_,      main_.FNew_Project, main_.FOpenConf,      main_.FSoftOptions,
            main_.FBoot, main_.FParGen,      main_.FDALI_Access, &*about_};
  }

 private:
  // The context, its language folder holding the shipped file of `language` before any window is made.
  static ui::AppContext& With_Language_Folder(UiTestContext& ui, const std::string& language) {
    std::filesystem::create_directories(ui.state.LanguageDir);
    if (language != "English") {
      std::filesystem::copy_file(std::filesystem::path(QM_BIN_DIR) / "LANGUAGE" / (language + ".lng"),
                                 ui.state.LanguageDir / (language + ".lng"));
    }
    return ui.context;
  }

  ui::TFQuillmereFirmWare main_;
  std::optional<ui::TFAbout> about_;
};

// What `look` finds on each window shown, on every page of its tabs.
template <typename Look>
std::vector<std::string> Look_At_Every_Page(const std::vector<QWidget*>& windows, Look look) {
  std::vector<std::string> found;
  const auto take = [&](QWidget& window) {
    for (std::string& line : look(window)) found.push_back(std::move(line));
  };
  for (QWidget* window : windows) {
    window->show();
    QApplication::processEvents();
    take(*window);
    if (auto* tabs = window->findChild<QTabWidget*>()) {
      for (int page = 1; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        take(*window);
      }
      tabs->setCurrentIndex(0);
    }
    window->hide();
  }
  return found;
}

}  // namespace qm::test
