#pragma once

#include <QString>

#include "core/app/program_state.h"

namespace qm::ui {

// The text at `index` of the UI string table, for a Qt control.
inline QString Ui_Text(const ProgramState& state, int index) {
  return QString::fromStdString(state.Strings.Text(index));
}

}  // namespace qm::ui
