#include "ui/new_project_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/app/projects.h"
#include "ui/dialog_buttons.h"
#include "ui/ui_text.h"

namespace qm::ui {

TFNew_Project::TFNew_Project(AppContext& context, QWidget* parent)
    : QDialog(parent),
      Title(new TitleArea(this)),
      L_New_Proj(new QLabel(this)),
      E_New_Proj(new QLineEdit(this)),
      Btn_OK(new QPushButton(this)),
      Btn_Cancel(new QPushButton(this)),
      context_(context) {
  E_New_Proj->setObjectName("E_New_Proj");
  L_New_Proj->setBuddy(E_New_Proj);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 10, 10, 10);
  body->addWidget(L_New_Proj);
  body->addWidget(E_New_Proj);
  body->addSpacing(10);
  body->addLayout(Dialog_Button_Row(*Btn_OK, *Btn_Cancel));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Title);
  layout->addLayout(body);
  setFixedSize(420, sizeHint().height());

  connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
  Set_Lang();
}

void TFNew_Project::Set_Lang() {
  const ProgramState& state = context_.State;
  setWindowTitle(Ui_Text(state, 100));
  Title->Set_Line(Ui_Text(state, 101));
  L_New_Proj->setText(Ui_Text(state, 102));
  Btn_OK->setText(Ui_Text(state, 103));
  Btn_Cancel->setText(Ui_Text(state, 104));
  E_New_Proj->setToolTip(Ui_Text(state, 108));
  Btn_OK->setToolTip(Ui_Text(state, 109));
  Btn_Cancel->setToolTip(Ui_Text(state, 110));
}

void TFNew_Project::Btn_OKClick() {
  // The name is used exactly as typed: core refuses what cannot be a folder name.
  if (const auto refusal = Create_Project(context_.State, E_New_Proj->text().toStdString())) {
    context_.Boxes.Error(context_.State.Strings.Text(*refusal));
    return;
  }
  accept();
}

void TFNew_Project::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFNew_Project::FormShow() {
  E_New_Proj->clear();
  E_New_Proj->setFocus();
}

}  // namespace qm::ui
