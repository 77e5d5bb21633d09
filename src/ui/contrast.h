#pragma once

#include <QColor>

namespace qm::ui {

// Contrast as WCAG 2.1 measures it: 1 (the same) to 21 (black on white). Text needs
// at least 4.5 against its ground, a mark such as a check box's tick at least 3.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

double Relative_Luminance(const QColor& colour);
double Contrast_Ratio(const QColor& a, const QColor& b);

// `preferred` when it stands out enough on `background`; else the nearest shade of it
// that does, moved towards white or black, whichever the background lets stand out.
QColor Readable_On(const QColor& preferred, const QColor& background, double minimum = kTextContrast);

}  // namespace qm::ui
