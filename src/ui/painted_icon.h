#pragma once

#include <QIcon>
#include <QPalette>
#include <QSizeF>
#include <functional>

class QPainter;

namespace qm::ui {

// Draws a picture into a box of the icon's design size, in logical units, with the
// colours of `palette`.
using IconDrawing = std::function<void(QPainter& painter, const QPalette& palette)>;

// An icon drawn anew for every size and device pixel ratio it is asked for, so it stays
// sharp on any screen, and in the colours of the application's palette at that moment
// (its disabled group for a disabled icon), so it stays readable in any palette.
QIcon Painted_Icon(IconDrawing drawing, QSizeF design_size);

}  // namespace qm::ui
