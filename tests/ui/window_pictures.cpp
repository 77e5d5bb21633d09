// window_pictures DIR [--dark]: saves pictures of the main window, the About box and the
// DALI Access window into DIR, as the screen would show them (run it with
// QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR=1 or 2); --dark uses Fusion with a dark
// palette. For looking at the windows, not a test.

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <cstdio>
#include <memory>

#include "support/dark_palette.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/dali_access_window.h"
#include "ui/main_window.h"

namespace {

void Save(QWidget& window, const QString& path) {
  window.show();
  QApplication::processEvents();
  const QPixmap picture = window.grab();
  if (!picture.save(path)) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
  std::printf("%s: %dx%d device pixels at ratio %.1f\n", qPrintable(path), picture.width(), picture.height(),
              picture.devicePixelRatio());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_pictures DIR [--dark]\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  std::unique_ptr<qm::test::DarkFusion> dark;
  if (argc > 2 && QString(argv[2]) == "--dark") dark = std::make_unique<qm::test::DarkFusion>();
  qm::test::UiTestContext ui;
  qm::ui::TFQuillmereFirmWare window(ui.context);
  Save(window, dir + "/main_window.png");
  qm::ui::TFAbout about(ui.context);
  Save(about, dir + "/about.png");
  qm::ui::TFDALI_Access dali(ui.context);
  Save(dali, dir + "/dali_access.png");
  return 0;
}
