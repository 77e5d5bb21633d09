// Sharp on any screen and readable in any palette: painted icons are drawn at the
// device pixel ratio asked for and in the palette's colours, and the windows' texts
// stand out from their ground in a dark palette.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <memory>

#include "support/dark_palette.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/grid/grid_model.h"
#include "ui/main_window.h"
#include "ui/painted_icon.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

double Luminance(const QColor& colour) {
  const auto linear = [](float c) { return c <= 0.03928F ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A cross of two strokes, 2 units wide, in the palette's button text colour.
QIcon Cross_Icon() {
  return Painted_Icon(
      [](QPainter& painter, const QPalette& palette) {
        painter.setPen(QPen(palette.color(QPalette::ButtonText), 2));
        painter.drawLine(QPointF(4, 4), QPointF(20, 20));
        painter.drawLine(QPointF(20, 4), QPointF(4, 20));
      },
      QSizeF(24, 24));
}

int Opaque_Pixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
  }
  return count;
}

// The colour of the most opaque pixel.
QColor Ink_Of(const QImage& image) {
  QRgb ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > qAlpha(ink)) ink = image.pixel(x, y);
    }
  }
  return QColor::fromRgb(ink);
}

class ScreenAndPaletteTest : public testing::Test {
 protected:
  ScreenAndPaletteTest() { test::Test_Application(); }
};

TEST_F(ScreenAndPaletteTest, PaintedIconsAreDrawnAtTheDevicePixelRatioAskedFor) {
  const QIcon icon = Cross_Icon();
  for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
    const QPixmap pixmap = icon.pixmap(QSize(24, 24), ratio);
    EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
    EXPECT_EQ(pixmap.size(), QSize(24, 24) * ratio) << ratio;
  }
  // Drawn anew, not enlarged: strokes of the same logical width cover the same share
  // of the picture, with edges as fine as the device's pixels.
  const int at_1 = Opaque_Pixels(icon.pixmap(QSize(24, 24), 1.0).toImage());
  const int at_2 = Opaque_Pixels(icon.pixmap(QSize(24, 24), 2.0).toImage());
  EXPECT_NEAR(at_2, 4 * at_1, at_1);
  const QImage enlarged = icon.pixmap(QSize(24, 24), 1.0).toImage().scaled(48, 48);
  EXPECT_NE(icon.pixmap(QSize(24, 24), 2.0).toImage().convertToFormat(enlarged.format()), enlarged);
}

TEST_F(ScreenAndPaletteTest, PaintedIconsTakeThePalettesColours) {
  const QIcon icon = Cross_Icon();
  const QColor light_ink = Ink_Of(icon.pixmap(QSize(24, 24)).toImage());
  test::DarkFusion dark;
  const QColor dark_ink = Ink_Of(icon.pixmap(QSize(24, 24)).toImage());
  EXPECT_GE(Contrast(dark_ink, test::Dark_Fusion_Palette().color(QPalette::Window)), 4.5) << dark_ink.name().toStdString();
  EXPECT_NE(light_ink, dark_ink);
  const QColor disabled = Ink_Of(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage());
  EXPECT_EQ(disabled.rgb(), test::Dark_Fusion_Palette().color(QPalette::Disabled, QPalette::ButtonText).rgb());
}

TEST_F(ScreenAndPaletteTest, GridTextStandsOutOnTheColumnsGroundInEitherPalette) {
  GridModel model;
  model.Resize(2, 1);
  model.Set_Background(1, QColor(255, 255, 192));  // a light column colour, whatever the palette
  for (const bool dark_palette : {false, true}) {
    std::unique_ptr<test::DarkFusion> dark = dark_palette ? std::make_unique<test::DarkFusion>() : nullptr;
    const QModelIndex cell = model.index(0, 1);
    const QColor text = model.data(cell, Qt::ForegroundRole).value<QColor>();
    EXPECT_GE(Contrast(text, model.data(cell, Qt::BackgroundRole).value<QColor>()), 4.5) << dark_palette;
  }
}

TEST_F(ScreenAndPaletteTest, EveryTextOfTheMainWindowAndAboutBoxStandsOutInADarkPalette) {
  test::DarkFusion dark;
  test::UiTestContext ui;
  TFQuillmereFirmWare window(ui.context);
  TFAbout about(ui.context);
  window.show();
  about.show();
  for (QWidget* top : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&about)}) {
    for (const QLabel* label : top->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(top) || label->text().isEmpty()) continue;
      const QPalette& palette = label->palette();
      const QColor ground = palette.color(label->backgroundRole());
      EXPECT_GE(Contrast(palette.color(label->foregroundRole()), ground), 3.0)
          << label->objectName().toStdString() << " " << label->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace qm::ui
