/*
 * Measures how far two colours stand apart by their luminances and, where that is too little,
 * blends the preferred colour towards white or black until the ratio is met.
 */
#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

QColor Mixed(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](float a, float b) { return static_cast<float>(a + (b - a) * share); };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()));
}

}  // namespace

double Relative_Luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast_Ratio(const QColor& a, const QColor& b) {
  const double la = Relative_Luminance(a);
  const double lb = Relative_Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable_On(const QColor& preferred, const QColor& background, double minimum) {
  if (Contrast_Ratio(preferred, background) >= minimum) return preferred;
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  const QColor end = Contrast_Ratio(white, background) >= Contrast_Ratio(black, background) ? white : black;
  // Steps of 5 %: step 1 mixes in 0.05 of `end`, step 20 is `end` itself. The first step that
  // passes wins, so the shade may overshoot the minimum slightly. A minimum that even `end` misses
  // still returns `end`.
  for (int step = 1; step <= 20; ++step) {
    const QColor shade = Mixed(preferred, end, step / 20.0);
    if (Contrast_Ratio(shade, background) >= minimum) return shade;
  }
  return end;
}

}  // namespace qm::ui
