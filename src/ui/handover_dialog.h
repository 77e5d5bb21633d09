#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

#include "core/app/program_state.h"
#include "core/report/handover_fields.h"

namespace qm::ui {

// "Handover details": the site's details and the names for the report's signatures,
// asked before the report is written. Enter in a one-line field writes the report as
// "Write Report" does; the notes take several lines.
class HandoverDialog : public QDialog {
  Q_OBJECT
 public:
  HandoverDialog(const ProgramState& state, const report::HandoverFields& fields, QWidget* parent = nullptr);

  // The fields as they stand in the dialog.
  report::HandoverFields Fields() const;

  std::array<QLineEdit*, report::kNotes> E_Fields{};  // every field but the notes, in their order
  QPlainTextEdit* E_Notes = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace qm::ui
