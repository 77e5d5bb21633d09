// The yardstick of the start-up benchmark: a bare Qt window program built like
// quillmere, that shows one window of the main window's size and closes it on
// SIGTERM the same way. Given an argument, the window also shows it as a label,
// which brings in the font set-up that every window with text pays.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "core/platform/termination_requests.h"
#include "ui/termination_signals.h"

int main(int argc, char** argv) {
  qm::Install_Termination_Requests();
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("bare");
  window.setFixedSize(694, 420);
  if (argc > 1) new QLabel(QString::fromLocal8Bit(argv[1]), &window);
  qm::ui::TerminationWatcher watcher(window);
  window.show();
  return application.exec();
}
