#pragma once

#include <QString>

#include "core/app/program_state.h"

namespace qm::ui {

// The text at `index` of the UI string table, for a Qt control.
inline QString Ui_Text(const ProgramState& state, int index) {
  return QString::fromStdString(state.Strings.Text(index));
}

// A link whose visible text is `text` and whose target is `target`, both escaped.
inline QString Link_Html(const QString& target, const QString& text) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace qm::ui
