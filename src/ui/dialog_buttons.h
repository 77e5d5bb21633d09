#pragma once

#include <QBoxLayout>
#include <QPushButton>

namespace qm::ui {

// The OK and Cancel buttons of a dialog, right-aligned side by side. Neither is a
// default button: the dialogs decide themselves what the Enter key does.
QBoxLayout* Dialog_Button_Row(QPushButton& ok, QPushButton& cancel);

}  // namespace qm::ui
