// What a screen reader says for each control of every window, in each shipped language:
// every control the keyboard reaches, every table and the problem list carries a name.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAbstractItemView>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/app/startup.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_access_window.h"
#include "ui/handover_dialog.h"
#include "ui/main_window.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/par_gen_window.h"
#include "ui/qt_translations.h"
#include "ui/every_window.h"
#include "ui/shell_test_support.h"
#include "ui/soft_options_dialog.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

std::string Name_Of(const QWidget& widget) {
  const QString name = widget.objectName();
  return (name.isEmpty() ? QString(widget.metaObject()->className()) : name).toStdString();
}

bool Inside_Item_View(const QWidget& widget) {
  for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(parent)) return true;
  }
  return false;
}

// The controls of `window` shown now that a screen reader would announce without a
// name, or with the name of another control shown beside them (a field named only by
// its group, four address boxes of one name).
std::vector<std::string> Unnamed_Controls(QWidget& window) {
  std::vector<std::string> unnamed;
  std::map<QString, const QWidget*> named;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    // A tab bar says the caption of its current page, as the page's table does.
    if (!widget->isVisibleTo(&window) || Inside_Item_View(*widget) || qobject_cast<QTabBar*>(widget)) continue;
    const bool view = qobject_cast<QAbstractItemView*>(widget) != nullptr;
    if (!(widget->focusPolicy() & Qt::TabFocus) && !view) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
    const std::string which = Name_Of(window) + "/" + Name_Of(*widget);
    if (name.isEmpty()) {
      unnamed.push_back(which + " has no name");
    } else if (auto [first, fresh] = named.emplace(name, widget); !fresh) {
      unnamed.push_back(which + " has the name of " + Name_Of(*first->second) + ": " + name.toStdString());
    }
  }
  return unnamed;
}

class AccessibleNamesTest : public ::testing::TestWithParam<const char*> {
 protected:
  AccessibleNamesTest() { test::Test_Application(); }
};

TEST_P(AccessibleNamesTest, EveryControlOfEveryWindowHasAName) {
  const std::string language = GetParam();
  test::UiTestContext ui;
  test::WindowsInLanguage windows(ui, language);
  HandoverDialog handover(ui.state, report::HandoverFields{});
  std::vector<QWidget*> shown = windows.All();
  shown.push_back(&handover);
  const std::vector<std::string> unnamed = test::Look_At_Every_Page(shown, Unnamed_Controls);
  std::string all;
  for (const std::string& line : unnamed) all += line + "\n";
  EXPECT_TRUE(unnamed.empty()) << language << ":\n" << all;
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, AccessibleNamesTest, ::testing::Values("English", "Italiano", "Deutsch"));

}  // namespace
}  // namespace qm::ui
