#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QTimer;

namespace qm::ui {

// Requests from outside to end the program (see core/platform/termination_requests.h:
// SIGTERM and SIGINT, or a console's Ctrl+C on Windows) close the main window the normal way,
// so that its close handler saves the settings. The event loop of the user-interface thread
// waits on the requests' handle, and that thread does the closing.
//
// Closes `window` when a request has arrived. Open modal dialogs are closed first, from the
// innermost out. A dialog that refuses to close because it is busy (the update dialog during
// its check or the updater's run) is asked again every kCloseRetryMs until it closes, and
// then the window closes: the request is never lost.
class TerminationWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TerminationWatcher(QWidget& window);
  static constexpr int kCloseRetryMs = 100;

 private:
  void Close_Window();

  QPointer<QWidget> window_;
  QTimer* retry_;  // one pending retry, however many requests came
};

}  // namespace qm::ui
