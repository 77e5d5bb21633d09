#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/app/program_state.h"
#include "ui/title_area.h"

namespace qm::ui {

// The OK and Cancel buttons of a dialog, right-aligned side by side. Neither is a
// default button: the dialogs decide themselves what the Enter key does.
QBoxLayout* Dialog_Button_Row(QPushButton& ok, QPushButton& cancel);

// The parts of a dialog that asks for one thing: the title area, a label over one
// field, and OK and Cancel.
struct FieldDialogParts {
  TitleArea& title;
  QLabel& label;
  QWidget& field;
  QPushButton& ok;
  QPushButton& cancel;
};

// The indices of the UI texts of such a dialog.
struct FieldDialogTexts {
  int caption;
  int title_line;
  int label;
  int ok;
  int cancel;
  int field_hint;
  int ok_hint;
  int cancel_hint;
};

// Lays the parts out top to bottom over the whole width of `dialog`.
void Lay_Out_Field_Dialog(QDialog& dialog, const FieldDialogParts& parts);

void Apply_Field_Dialog_Texts(QDialog& dialog, const FieldDialogParts& parts, const FieldDialogTexts& texts,
                              const ProgramState& state);

}  // namespace qm::ui
