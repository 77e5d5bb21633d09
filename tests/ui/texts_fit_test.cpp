// Every text of every window fits its control in each shipped language, at the scale
// factor the test runs at (ctest runs it at 1 and at 2): a label, a button, a check box,
// a group box's title, a tab or a column header narrower than its text is reported
// with the window, the control and the text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/startup.h"
#include "core/base/number_text.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_access_window.h"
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

// Many widgets have no object name; the class name then still tells what kind of control a report
// is about.
std::string Name_Of(const QWidget& widget) {
  const QString name = widget.objectName();
  return (name.isEmpty() ? QString(widget.metaObject()->className()) : name).toStdString();
}

// The texts of `window` that do not fit their controls, one line each.
std::vector<std::string> Clipped_Texts(QWidget& window) {
  std::vector<std::string> clipped;
  // A report reads window/control "text" needs 120 px, has 96. For wrapped labels the two numbers
  // are heights, for the rest widths.
  const auto report = [&](const QWidget& widget, const QString& text, int needed, int room) {
    clipped.push_back(Name_Of(window) + "/" + Name_Of(widget) + " \"" + text.toStdString() + "\" needs " +
                      text::Whole_Text(needed) + " px, has " + text::Whole_Text(room));
  };
  for (QLabel* label : window.findChildren<QLabel*>()) {
    // `isVisibleTo` is false for controls on a page that is not in front, which may not have been
    // laid out yet; they are measured when their page is visited. Rich text is left out because
    // its markup would be measured as if it were shown.
    if (!label->isVisibleTo(&window) || label->text().trimmed().isEmpty() || label->textFormat() == Qt::RichText) continue;
    const QRect room = label->contentsRect();
    // A wrapped label gives way in height, not width, so it fits if all its lines at the present
    // width do.
    if (label->wordWrap()) {
      const int needed = label->heightForWidth(room.width());
      if (needed > label->height()) report(*label, label->text(), needed, label->height());
      continue;
    }
    // `boundingRect` breaks the text at its newlines, so the width is that of the longest line;
    // `horizontalAdvance` would add the lines up.
    const int needed = label->fontMetrics().boundingRect(room, static_cast<int>(label->alignment()), label->text()).width();
    if (needed > room.width()) report(*label, label->text(), needed, room.width());
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty() || qobject_cast<QTabBar*>(button->parentWidget())) {
      continue;
    }
    // The button's own hint takes in the frame, the icon or the tick box beside the text, which
    // the width of the text alone would leave out.
    const int needed = button->minimumSizeHint().width();
    if (needed > button->width()) report(*button, button->text(), needed, button->width());
  }
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
    if (!box->isVisibleTo(&window) || box->title().isEmpty()) continue;
    // The title and a little room either side of it, as the frame leaves it.
    const int needed = box->fontMetrics().horizontalAdvance(box->title()) + 2 * box->fontMetrics().averageCharWidth();
    if (needed > box->width()) report(*box, box->title(), needed, box->width());
  }
  for (QTabBar* tabs : window.findChildren<QTabBar*>()) {
    if (!tabs->isVisibleTo(&window)) continue;
    for (int i = 0; i < tabs->count(); ++i) {
      // The ampersand of a mnemonic is measured along with the text, although it is not drawn.
      const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
      if (tabs->tabRect(i).width() < needed) report(*tabs, tabs->tabText(i), needed, tabs->tabRect(i).width());
    }
  }
  for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
    // The check for a model comes last and guards the `headerData` call below, as a view without a
    // model has a header too.
    if (!header->isVisibleTo(&window) || header->orientation() != Qt::Horizontal || !header->model()) continue;
    // The margin is needed on both sides of the text: a style with a margin of 4 adds 8 pixels to
    // each column.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
      // A hidden section has size 0 and would otherwise be reported for any text.
      if (header->isSectionHidden(section)) continue;
      const QString text = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
      const int needed = header->fontMetrics().horizontalAdvance(text) + margin;
      if (needed > header->sectionSize(section)) report(*header, text, needed, header->sectionSize(section));
    }
  }
  return clipped;
}

// The parameter is the language's name, so that each language is a test of its own and fails on
// its own.
class TextsFitTest : public ::testing::TestWithParam<const char*> {
 protected:
  TextsFitTest() { test::Test_Application(); }
};

// The clipped texts of all windows are gathered before the one expectation, so a single run lists
// all of them. Qt reads the scale factor when the application starts, so one process can check one
// scale; the message names it to tell the runs apart.
TEST_P(TextsFitTest, EveryWindowsTextsFitTheirControls) {
  const std::string language = GetParam();
  test::UiTestContext ui;
  test::WindowsInLanguage windows(ui, language);
  const std::vector<std::string> clipped = test::Look_At_Every_Page(windows.All(), Clipped_Texts);
  std::string all;
  for (const std::string& line : clipped) all += line + "\n";
  EXPECT_TRUE(clipped.empty()) << language << ", scale " << qgetenv("QT_SCALE_FACTOR").toStdString() << ":\n" << all;
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, TextsFitTest, ::testing::Values("English", "Italiano", "Deutsch"));

}  // namespace
}  // namespace qm::ui
