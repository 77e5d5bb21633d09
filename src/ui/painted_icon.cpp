/*
 * Wraps a drawing callback in a Qt icon engine, so that QIcon runs the callback at the size it
 * needs instead of scaling a stored picture. Requests for a pixmap go through scaledPixmap and end
 * in paint, which fits the design box into the target rectangle.
 */
#include "ui/painted_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <utility>

namespace qm::ui {
namespace {

class PaintedIconEngine final : public QIconEngine {
 public:
  PaintedIconEngine(IconDrawing drawing, QSizeF design_size)
      : drawing_(std::move(drawing)), design_size_(design_size) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QPalette palette = QGuiApplication::palette();
    if (mode == QIcon::Disabled) palette.setCurrentColorGroup(QPalette::Disabled);
    // The drawing keeps its proportions, centred in the rectangle.
    const qreal scale = std::min(rect.width() / design_size_.width(), rect.height() / design_size_.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A 16 x 16 design in a 32 x 20 rectangle gets the scale min(2, 1.25) = 1.25; it is drawn 20
    // wide and moved (32 - 20) / 2 = 6 to the right.
    painter->translate(rect.x() + (rect.width() - design_size_.width() * scale) / 2,
                       rect.y() + (rect.height() - design_size_.height() * scale) / 2);
    painter->scale(scale, scale);
    drawing_(*painter, palette);
    painter->restore();
  }

  // `size` is in device pixels, `scale` device pixels per logical one.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The pixmap's ratio makes the painter work in logical units, so the rectangle is divided by
    // it: 48 device pixels at scale 1.5 are a box of 32.
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QIconEngine* clone() const override { return new PaintedIconEngine(drawing_, design_size_); }

 private:
  IconDrawing drawing_;
  QSizeF design_size_;
};

}  // namespace

QIcon Painted_Icon(IconDrawing drawing, QSizeF design_size) {
  return QIcon(new PaintedIconEngine(std::move(drawing), design_size));
}

}  // namespace qm::ui
