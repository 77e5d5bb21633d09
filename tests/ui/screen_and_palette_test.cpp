// Sharp on any screen and readable in any palette: painted icons are drawn at the
// device pixel ratio asked for and in the palette's colours, and the windows' texts
// stand out from their ground in a dark palette.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>

#include "support/dark_palette.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/contrast.h"
#include "ui/dali_access_window.h"
#include "ui/grid/grid_table.h"
#include "ui/grid/grid_model.h"
#include "ui/main_window.h"
#include "ui/painted_icon.h"
#include "ui/problem_list.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

double Contrast(const QColor& a, const QColor& b) { return Contrast_Ratio(a, b); }

// The commonest colour of `area` of the picture: the ground that marks and texts lie on.
QColor Ground_Of(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  }
  return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                         })->first);
}

// The colour of `area` that stands out most from `ground`: the ink of a mark or a text.
QColor Ink_On(const QImage& image, const QRect& area, const QColor& ground) {
  QColor ink = ground;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = QColor::fromRgb(image.pixel(x, y));
      if (Contrast(pixel, ground) > Contrast(ink, ground)) ink = pixel;
    }
  }
  return ink;
}

// The area of a cell's picture, in the picture's own pixels.
QRect Device_Pixels(const QRect& logical, qreal ratio) {
  return QRect((logical.topLeft() * ratio), (logical.size() * ratio));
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

// Measured on the drawn pixels: the tick of a device's Enable box against the box, and
// the words "Error" and "Warning" of the problems list against the list.
TEST_F(ScreenAndPaletteTest, TicksAndSeverityWordsStandOutOnTheirGroundInADarkPalette) {
  test::DarkFusion dark;
  test::UiTestContext ui;
  TFDALI_Access window(ui.context);
  window.show();
  GridTable& grid = *window.ACG_DALI_Device;
  // Row 1 holds the current cell; rows 2 and 3 are drawn as any other.
  grid.Model().Set_Checked(1, 2, true);
  grid.Model().Set_Checked(1, 3, false);
  QApplication::processEvents();
  const QPixmap picture = grid.viewport()->grab();
  const QImage image = picture.toImage();
  const qreal ratio = picture.devicePixelRatio();
  QStyleOptionViewItem option;
  option.initFrom(&grid);
  const QSize indicator(grid.style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, &grid),
                        grid.style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, &grid));
  const auto box_inside = [&](int row) {
    const QRect cell = grid.visualRect(grid.Model().index(row - 1, 1));
    return Device_Pixels(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, indicator, cell), ratio)
        .adjusted(2, 2, -2, -2);
  };
  const QColor box = Ground_Of(image, box_inside(3));
  const QColor tick = Ink_On(image, box_inside(2), box);
  const QColor cell = Ground_Of(image, Device_Pixels(grid.visualRect(grid.Model().index(2, 1)), ratio));
  const QColor outline = Ink_On(image, box_inside(3).adjusted(-2, -2, 2, 2), cell);
  std::cout << "tick " << tick.name().toStdString() << " on box " << box.name().toStdString() << ": "
            << Contrast(tick, box) << ":1; empty box's outline " << outline.name().toStdString() << " on cell "
            << cell.name().toStdString() << ": " << Contrast(outline, cell) << ":1\n";
  EXPECT_GE(Contrast(tick, box), kMarkContrast);
  EXPECT_GE(Contrast(outline, cell), kMarkContrast);

  ProblemList list;
  list.Set_Headers("Severity", {"Text"});
  QTreeWidgetItem* error = list.Add_Problem(Severity::Error, "Error", {"a problem"});
  QTreeWidgetItem* warning = list.Add_Problem(Severity::Warning, "Warning", {"a problem"});
  list.resize(400, 120);
  list.show();
  list.Fit_Columns();
  QApplication::processEvents();
  const QPixmap list_picture = list.viewport()->grab();
  const QImage list_image = list_picture.toImage();
  for (QTreeWidgetItem* item : {error, warning}) {
    const QRect area = Device_Pixels(list.visualItemRect(item), list_picture.devicePixelRatio())
                           .intersected(Device_Pixels(QRect(0, 0, list.columnWidth(0), list.height()), 1));
    const QColor ground = Ground_Of(list_image, area);
    const QColor ink = Ink_On(list_image, area, ground);
    std::cout << item->text(0).toStdString() << " " << ink.name().toStdString() << " on "
              << ground.name().toStdString() << ": " << Contrast(ink, ground) << ":1\n";
    EXPECT_GE(Contrast(ink, ground), kTextContrast) << item->text(0).toStdString();
  }
}

}  // namespace
}  // namespace qm::ui
