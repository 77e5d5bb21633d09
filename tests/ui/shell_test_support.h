#pragma once

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/file_bytes.h"

namespace qm::test {

// The one QApplication of a UI test program, created on first use. Closing a test's
// last window must not post a quit that would end a later test's dialog loop.
inline QApplication& Test_Application() {
  static int argc = 1;
  static char name[] = "ui_test";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  return application;
}

// Runs `action` on the first modal window that opens while this object lives, so a
// test can fill in and close a dialog that the code under test runs with exec().
class WhenModal {
 public:
  explicit WhenModal(std::function<void(QWidget&)> action) : action_(std::move(action)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      timer_.stop();
      seen_ = modal;
      action_(*modal);
    });
    timer_.start();
  }

  // The modal window that was handled; nullptr when none opened.
  QWidget* Seen() const { return seen_; }

 private:
  std::function<void(QWidget&)> action_;
  QTimer timer_;
  QWidget* seen_ = nullptr;
};

// The letter marked in a caption ("&&" is a shown "&"); a null QChar when none is.
inline QChar Mnemonic_Of(const QString& text) {
  for (qsizetype at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != '&') continue;
    if (text[at + 1] != '&') return text[at + 1].toLower();
    ++at;
  }
  return {};
}

inline void Write_File(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace qm::test
