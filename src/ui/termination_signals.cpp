#include "ui/termination_signals.h"

#include <QApplication>
#include <QTimer>
#include <functional>

#include "core/platform/termination_requests.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

namespace qm::ui {

namespace {

// Calls `on_request` in the event loop whenever the requests' handle is signalled. Qt waits on
// a descriptor with a socket notifier and on a Windows event with an event notifier.
void Notify_Requests(QObject& owner, const std::function<void()>& on_request) {
  const std::intptr_t handle = Termination_Request_Handle();
  if (handle == -1) return;
#ifdef _WIN32
  auto* notifier = new QWinEventNotifier(reinterpret_cast<void*>(handle), &owner);
  QObject::connect(notifier, &QWinEventNotifier::activated, &owner, on_request);
#else
  auto* notifier = new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, on_request);
#endif
}

}  // namespace

TerminationWatcher::TerminationWatcher(QWidget& window) : window_(&window), retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  retry_->setInterval(kCloseRetryMs);
  connect(retry_, &QTimer::timeout, this, &TerminationWatcher::Close_Window);
  Notify_Requests(*this, [this] {
    Take_Termination_Requests();
    // Behind the events already waiting: a window that is just coming up is drawn once
    // before it closes.
    QMetaObject::invokeMethod(this, &TerminationWatcher::Close_Window, Qt::QueuedConnection);
  });
}

void TerminationWatcher::Close_Window() {
  if (window_.isNull()) return;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) {
      retry_->start();
      return;
    }
  }
  window_->close();
}

}  // namespace qm::ui
