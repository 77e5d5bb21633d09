#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace qm::ui {

// The band at the top of a window: SoftwareCode in large letters and, under it, one
// bold line (the window's title line, or the converter description on the main window).
class TitleArea : public QWidget {
  Q_OBJECT
 public:
  explicit TitleArea(QWidget* parent = nullptr);

  void Set_Line(const QString& text) { L_Line->setText(text); }

  QLabel* const L_SW_Code;
  QLabel* const L_Line;
};

}  // namespace qm::ui
