/*
 * Asks for the name of a new project and has the core create it; a refusal is shown and leaves the
 * dialog open. The widgets are null until Build has run, so Set_Lang serves two stages: the
 * constructor's call sets the caption alone, the call at the end of Build the remaining texts.
 */
#include "ui/new_project_dialog.h"

#include "core/app/projects.h"
#include "ui/ui_text.h"

namespace qm::ui {

TFNew_Project::TFNew_Project(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) {
  Set_Lang();
}

void TFNew_Project::Build() {
  Title = new TitleArea(this);
  L_New_Proj = new QLabel(this);
  E_New_Proj = new QLineEdit(this);
  Btn_OK = new QPushButton(this);
  Btn_Cancel = new QPushButton(this);
  E_New_Proj->setObjectName("E_New_Proj");
  Lay_Out_Field_Dialog(*this, Parts());
  setFixedSize(420, sizeHint().height());

  connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
  Set_Lang();
}

void TFNew_Project::Set_Lang() {
  static constexpr FieldDialogTexts kTexts = {.caption = 100,
                                              .title_line = 101,
                                              .label = 102,
                                              .ok = 103,
                                              .cancel = 104,
                                              .field_hint = 108,
                                              .ok_hint = 109,
                                              .cancel_hint = 110};
  if (!Built()) {
    setWindowTitle(Ui_Text(context_.State, kTexts.caption));
    return;
  }
  Apply_Field_Dialog_Texts(*this, Parts(), kTexts, context_.State);
}

// Dereferences all five pointers, so it must not be called before Build has created them; Set_Lang
// returns early until then.
FieldDialogParts TFNew_Project::Parts() { return {*Title, *L_New_Proj, *E_New_Proj, *Btn_OK, *Btn_Cancel}; }

void TFNew_Project::Btn_OKClick() {
  // The name is used exactly as typed: core refuses what cannot be a folder name.
  if (const auto refusal = Create_Project(context_.State, E_New_Proj->text().toStdString())) {
    // The refusal is the number of the string that explains it; an empty result means that the
    // project was created.
    context_.Boxes.Error(context_.State.Strings.Text(*refusal));
    // The name refused is typed again.
    E_New_Proj->setFocus(Qt::OtherFocusReason);
    E_New_Proj->selectAll();
    return;
  }
  accept();
}

void TFNew_Project::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFNew_Project::FormShow() {
  // The main window keeps one dialog object for all its showings, so the name typed last time has
  // to be removed.
  E_New_Proj->clear();
  E_New_Proj->setFocus();
}

}  // namespace qm::ui
