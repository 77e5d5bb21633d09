#include "ui/dialog_buttons.h"

#include <QHBoxLayout>

namespace qm::ui {

QBoxLayout* Dialog_Button_Row(QPushButton& ok, QPushButton& cancel) {
  for (QPushButton* button : {&ok, &cancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(100);
  }
  ok.setObjectName("Btn_OK");
  cancel.setObjectName("Btn_Cancel");
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(&ok);
  row->addWidget(&cancel);
  return row;
}

}  // namespace qm::ui
