#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "core/app/program_state.h"

namespace qm::ui {

namespace {

QString Box_Title() { return QString::fromUtf8(kSoftwareCode); }

}  // namespace

void QtMessageBoxes::Error(const std::string& text) {
  QMessageBox::critical(QApplication::activeWindow(), Box_Title(), QString::fromStdString(text), QMessageBox::Ok);
}

void QtMessageBoxes::Warning(const std::string& text) {
  QMessageBox::warning(QApplication::activeWindow(), Box_Title(), QString::fromStdString(text), QMessageBox::Ok);
}

bool QtMessageBoxes::Ask_Yes_No(const std::string& text) {
  return QMessageBox::question(QApplication::activeWindow(), Box_Title(), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace qm::ui
