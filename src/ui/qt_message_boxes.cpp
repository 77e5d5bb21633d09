#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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

// Every Yes/No question of the program ends here: the default button (and the focus,
// so Space presses it too) is the safe answer, set once both buttons exist, so no
// style picks Yes by itself; Escape and the title-bar close answer No.
bool Ask(QMessageBox& box, Answer safe) {
  QPushButton* yes = box.addButton(QMessageBox::Yes);
  QPushButton* no = box.addButton(QMessageBox::No);
  QPushButton* preset = safe == Answer::Yes ? yes : no;
  box.setDefaultButton(preset);
  box.setEscapeButton(no);
  preset->setFocus(Qt::OtherFocusReason);
  box.exec();
  return box.clickedButton() == yes;
}

// The widgets go between the box's text and its buttons, one row each, in the grid
// the box lays itself out in.
void Insert_Above_Buttons(QMessageBox& box, std::initializer_list<QWidget*> widgets) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* buttons = box.findChild<QDialogButtonBox*>();
  int row = 0, column = 0, row_span = 1, column_span = 1;
  grid->getItemPosition(grid->indexOf(buttons), &row, &column, &row_span, &column_span);
  const int columns = grid->columnCount();
  grid->removeWidget(buttons);
  for (QWidget* widget : widgets) grid->addWidget(widget, row++, 0, 1, columns);
  grid->addWidget(buttons, row, column, row_span, column_span);
}

}  // namespace

void QtMessageBoxes::Error(const std::string& text) {
  QMessageBox::critical(QApplication::activeWindow(), Box_Title(), QString::fromStdString(text), QMessageBox::Ok);
}

void QtMessageBoxes::Warning(const std::string& text) {
  QMessageBox::warning(QApplication::activeWindow(), Box_Title(), QString::fromStdString(text), QMessageBox::Ok);
}

bool QtMessageBoxes::Ask_Yes_No(const std::string& text, Answer safe) {
  QMessageBox box(QMessageBox::Question, Box_Title(), QString::fromStdString(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  return Ask(box, safe);
}

bool QtMessageBoxes::Ask_Over_List(const ListQuestion& question) {
  QMessageBox box(QMessageBox::Question, Box_Title(), QString::fromStdString(question.title), QMessageBox::NoButton,
                  QApplication::activeWindow());
  auto* list = new ProblemList;
  list->setObjectName("LV_Problems");
  const QStringList headers = To_Texts(question.headers);
  list->Set_Headers(headers.value(0), headers.mid(1));
  for (size_t i = 0; i < question.rows.size(); ++i) {
    const QStringList cells = To_Texts(question.rows[i]);
    const bool error = i < question.row_is_error.size() && question.row_is_error[i];
    list->Add_Problem(error ? Severity::Error : Severity::Warning, cells.value(0), cells.mid(1));
  }
  list->Fit_Columns();
  list->setMinimumSize(720, 260);
  auto* text = new QLabel(QString::fromStdString(question.question));
  text->setWordWrap(true);
  Insert_Above_Buttons(box, {list, text});
  return Ask(box, question.safe);
}

}  // namespace qm::ui
