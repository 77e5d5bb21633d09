/*
 * Shows one editor for each handover field and hands the edited values back through Fields. The
 * constructor goes through the fields by index, and that index picks the starting value, the
 * object name and the caption alike. The buttons only accept or reject the dialog; the values are
 * read separately with Fields.
 */
#include "ui/handover_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/dialog_buttons.h"
#include "ui/keyboard_access.h"
#include "ui/ui_text.h"

namespace qm::ui {
namespace {

constexpr int kCaptionText = 3729;
constexpr int kFirstFieldText = 3711;  // Site, then the other fields in their order
constexpr int kOkText = 3730;
constexpr int kOkHint = 3731;
constexpr int kCancelText = 603;
constexpr int kFieldWidth = 360;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

HandoverDialog::HandoverDialog(const ProgramState& state, const report::HandoverFields& fields, QWidget* parent)
    : QDialog(parent) {
  setObjectName("HandoverDialog");
  setWindowTitle(Ui_Text(state, kCaptionText));
  auto* form = new QFormLayout;
  for (std::size_t field = 0; field < report::kHandoverFieldCount; ++field) {
    QWidget* editor = nullptr;
    if (field == report::kNotes) {
      E_Notes = new QPlainTextEdit(Q(fields.values[field]), this);
      // Tab moves on to the next widget instead of typing a tab into the notes.
      E_Notes->setTabChangesFocus(true);
      E_Notes->setFixedHeight(E_Notes->fontMetrics().lineSpacing() * 4 + 12);
      editor = E_Notes;
    } else {
      // The array has kNotes places, so the notes must stay the last field: one after them would
      // index past its end.
      E_Fields[field] = new QLineEdit(Q(fields.values[field]), this);
      connect(E_Fields[field], &QLineEdit::returnPressed, this, &QDialog::accept);
      editor = E_Fields[field];
    }
    editor->setObjectName(QString("E_") + report::kHandoverElements[field]);
    editor->setMinimumWidth(kFieldWidth);
    // Field 2 takes text 3711 + 2 = 3713, so the texts must keep the order of the fields.
    auto* label = new QLabel(Ui_Text(state, kFirstFieldText + static_cast<int>(field)), this);
    label->setBuddy(editor);
    form->addRow(label, editor);
  }
  Btn_OK = new QPushButton(Ui_Text(state, kOkText), this);
  Btn_OK->setToolTip(Ui_Text(state, kOkHint));
  Btn_Cancel = new QPushButton(Ui_Text(state, kCancelText), this);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(Dialog_Button_Row(*Btn_OK, *Btn_Cancel));
  // Comes after the buttons are made, as it hands out letters only to those it finds in the
  // dialog.
  Assign_Mnemonics(*this);
  E_Fields[report::kSite]->setFocus();
}

report::HandoverFields HandoverDialog::Fields() const {
  report::HandoverFields fields;
  for (std::size_t field = 0; field < report::kNotes; ++field) fields.values[field] = E_Fields[field]->text().toStdString();
  fields.values[report::kNotes] = E_Notes->toPlainText().toStdString();
  return fields;
}

}  // namespace qm::ui
