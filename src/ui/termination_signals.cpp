#include "ui/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <csignal>

namespace qm::ui {

namespace {

// Read and write ends of the pipe between the signal handler and the event loop.
int signal_pipe[2] = {-1, -1};

// Only async-signal-safe work: one write, errno kept for the interrupted code.
void On_Termination_Signal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  if (::write(signal_pipe[1], &byte, 1) < 0) {
    // The pipe is full: a close is already pending.
  }
  errno = saved_errno;
}

void Drain_Pipe() {
  char bytes[64];
  while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

bool Install_Termination_Handlers() {
  // The pipe is made once; the handlers are put (back) in place at every call.
  if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    signal_pipe[0] = signal_pipe[1] = -1;
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = On_Termination_Signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

TerminationWatcher::TerminationWatcher(QWidget& window) : window_(&window), retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  retry_->setInterval(kCloseRetryMs);
  connect(retry_, &QTimer::timeout, this, &TerminationWatcher::Close_Window);
  if (signal_pipe[0] < 0) return;
  notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    Drain_Pipe();
    // Behind the events already waiting: a window that is just coming up is drawn
    // once before it closes.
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
