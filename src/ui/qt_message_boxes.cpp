#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/problem_list.h"

#include "core/app/program_state.h"

namespace qm::ui {

namespace {

QString Box_Title() { return QString::fromUtf8(kSoftwareCode); }

QStringList To_Texts(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list.append(QString::fromStdString(text));
  return list;
}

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

bool QtMessageBoxes::Ask_Over_List(const ListQuestion& question) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(Box_Title());
  dialog.resize(760, 360);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QString::fromStdString(question.title)));
  auto* list = new ProblemList;
  const QStringList headers = To_Texts(question.headers);
  list->Set_Headers(headers.value(0), headers.mid(1));
  for (size_t i = 0; i < question.rows.size(); ++i) {
    const QStringList cells = To_Texts(question.rows[i]);
    const bool error = i < question.row_is_error.size() && question.row_is_error[i];
    list->Add_Problem(error ? Severity::Error : Severity::Warning, cells.value(0), cells.mid(1));
  }
  list->Fit_Columns();
  layout->addWidget(list, 1);
  auto* text = new QLabel(QString::fromStdString(question.question));
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QPushButton* preset = buttons->button(question.default_yes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
  preset->setDefault(true);
  preset->setFocus();
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qm::ui
