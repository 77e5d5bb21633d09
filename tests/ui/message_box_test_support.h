#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>

namespace qm::test {

// Presses Enter on the next real message box that opens while this object lives (its
// default button answers), and keeps the box's text and that button's text.
class EnterOnNextMessage {
 public:
  EnterOnNextMessage() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      timer_.stop();
      text_ = box->text().toStdString();
      if (box->defaultButton()) default_answer_ = box->defaultButton()->text().toStdString();
      QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    });
    timer_.start();
  }
  const std::string& Text() const { return text_; }
  const std::string& Default_Answer() const { return default_answer_; }

 private:
  QTimer timer_;
  std::string text_;
  std::string default_answer_;
};

}  // namespace qm::test
