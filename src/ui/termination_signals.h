#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

class QTimer;

namespace qm::ui {

// SIGTERM and SIGINT close the main window the normal way, so that its close handler
// saves the settings. The signal handler only writes one byte into a pipe; the pipe is
// read on the user-interface thread, which does the closing.
//
// Install_Termination_Handlers runs first in main, before the windows exist: a signal
// that arrives during start-up waits in the pipe until the event loop runs.
// False when the pipe or the handlers could not be set up (the signals then keep
// their default action).
bool Install_Termination_Handlers();

// Closes `window` when a termination signal has arrived. Open modal dialogs are
// closed first, from the innermost out. A dialog that refuses to close because it is
// busy (the update dialog during its check or the updater's run) is asked again
// every kCloseRetryMs until it closes, and then the window closes: the signal is
// never lost.
class TerminationWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TerminationWatcher(QWidget& window);
  static constexpr int kCloseRetryMs = 100;

 private:
  void Close_Window();

  QPointer<QWidget> window_;
  QTimer* retry_;  // one pending retry, however many signals came
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qm::ui
