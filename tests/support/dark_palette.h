/*
 * Puts a Qt application into a fixed dark look, so that widgets can be tested against light text
 * on dark ground whatever the desktop's theme is. A function builds the palette from constant
 * colours, and a scope object applies it to the whole application, keeping the earlier palette to
 * give back when it is destroyed.
 */
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace qm::test {

// A dark Fusion palette: light text on dark ground, as a dark desktop theme gives it.
inline QPalette Dark_Fusion_Palette() {
  QPalette dark;
  // Without a colour group, setColor sets the role for the active, inactive and disabled groups
  // alike.
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 32));
  dark.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  dark.setColor(QPalette::Button, QColor(55, 55, 60));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(60, 120, 200));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Link, QColor(120, 170, 255));
  dark.setColor(QPalette::Light, QColor(75, 75, 80));
  dark.setColor(QPalette::Midlight, QColor(65, 65, 70));
  dark.setColor(QPalette::Mid, QColor(110, 110, 115));
  dark.setColor(QPalette::Dark, QColor(25, 25, 27));
  dark.setColor(QPalette::Shadow, Qt::black);
  dark.setColor(QPalette::ToolTipBase, QColor(55, 55, 60));
  dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
  // Must follow the calls above, which would otherwise overwrite these greyed disabled texts with
  // 230.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  return dark;
}

// Sets the Fusion style and the dark palette for the application, as long as it lives.
class DarkFusion {
 public:
  // The earlier palette is copied before the body replaces it.
  DarkFusion() : palette_(QApplication::palette()) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Set after the style, since a change of style can itself reset the application's palette.
    QApplication::setPalette(Dark_Fusion_Palette());
  }
  ~DarkFusion() { QApplication::setPalette(palette_); }
  // Not copyable: a copy would put the old palette back while the first object is still in use.
  DarkFusion(const DarkFusion&) = delete;
  DarkFusion& operator=(const DarkFusion&) = delete;

 private:
  QPalette palette_;
};

}  // namespace qm::test
