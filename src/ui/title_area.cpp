/*
 * Builds a two-line title band whose labels are its children, so Qt deletes them with it.
 */
#include "ui/title_area.h"

#include <QPalette>
#include <QVBoxLayout>

#include "core/app/program_state.h"

namespace qm::ui {

namespace {

// Needs a base sized in points, as pointSizeF is -1 for pixel-sized fonts; 10 pt times 1.1 gives
// 11.
QFont Scaled_Font(const QFont& base, double factor, bool bold) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * factor);
  font.setBold(bold);
  return font;
}

}  // namespace

TitleArea::TitleArea(QWidget* parent)
    : QWidget(parent), L_SW_Code(new QLabel(QString::fromUtf8(kSoftwareCode), this)), L_Line(new QLabel(this)) {
  setAutoFillBackground(true);
  QPalette band = palette();
  // The automatic fill paints with the Window role, so that role takes the Base colour.
  band.setColor(QPalette::Window, band.color(QPalette::Base));
  setPalette(band);

  L_SW_Code->setObjectName("L_SW_Code");
  L_SW_Code->setFont(Scaled_Font(font(), 2.0, true));
  L_Line->setObjectName("L_SW_Desc");
  L_Line->setFont(Scaled_Font(font(), 1.1, true));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 6, 10, 6);
  layout->setSpacing(0);
  layout->addWidget(L_SW_Code);
  layout->addWidget(L_Line);
}

}  // namespace qm::ui
