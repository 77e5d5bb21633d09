/*
 * Builds the shared frame of small one-field dialogs: one step arranges the caller's widgets, a
 * separate one fills in captions and hints by text index, so texts can be set again without a new
 * layout.
 */
#include "ui/dialog_buttons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/keyboard_access.h"
#include "ui/ui_text.h"

namespace qm::ui {

QBoxLayout* Dialog_Button_Row(QPushButton& ok, QPushButton& cancel) {
  for (QPushButton* button : {&ok, &cancel}) {
    // Inside a QDialog a push button is auto-default unless told otherwise, so clearing only the
    // default flag would still let Enter press it.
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

void Lay_Out_Field_Dialog(QDialog& dialog, const FieldDialogParts& parts) {
  // Without a buddy, a mnemonic in the label would not move the focus to the field.
  parts.label.setBuddy(&parts.field);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 10, 10, 10);
  body->addWidget(&parts.label);
  body->addWidget(&parts.field);
  body->addSpacing(10);
  body->addLayout(Dialog_Button_Row(parts.ok, parts.cancel));

  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&parts.title);
  // Only here do the body's widgets become children of the dialog.
  layout->addLayout(body);
}

void Apply_Field_Dialog_Texts(QDialog& dialog, const FieldDialogParts& parts, const FieldDialogTexts& texts,
                              const ProgramState& state) {
  dialog.setWindowTitle(Ui_Text(state, texts.caption));
  parts.title.Set_Line(Ui_Text(state, texts.title_line));
  parts.label.setText(Ui_Text(state, texts.label));
  parts.ok.setText(Ui_Text(state, texts.ok));
  parts.cancel.setText(Ui_Text(state, texts.cancel));
  parts.field.setToolTip(Ui_Text(state, texts.field_hint));
  parts.ok.setToolTip(Ui_Text(state, texts.ok_hint));
  parts.cancel.setToolTip(Ui_Text(state, texts.cancel_hint));
  // Follows the setText calls, which replace a caption together with any mnemonic in it.
  Assign_Mnemonics(dialog);
  Name_For_Screen_Readers(dialog);
}

}  // namespace qm::ui
