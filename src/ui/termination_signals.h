#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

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
// closed first, from the innermost out; when one of them refuses to close, the
// window stays open.
class TerminationWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TerminationWatcher(QWidget& window);

 private:
  void Close_Window();

  QPointer<QWidget> window_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qm::ui
