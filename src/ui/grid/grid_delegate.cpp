#include "ui/grid/grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/contrast.h"
#include "ui/grid/grid_table.h"

namespace qm::ui {

GridComboBox::GridComboBox(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(20);
  connect(this, &QComboBox::activated, this, [this](int index) {
    const bool picked = closing_popup_;
    closing_popup_ = false;
    if (picked && index >= 0) emit Item_Picked(itemText(index));
  });
}

void GridComboBox::Make_Free_Text() {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // no inline completion: typed text stays as typed
  // Enter on typed text must not count as a choice from the list.
  QObject::disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { closing_popup_ = false; });
}

// The open list closes itself right before it reports the chosen entry; any other
// way of activating an entry (typed text, arrow keys, the wheel) does not pass here.
void GridComboBox::hidePopup() {
  closing_popup_ = true;
  QComboBox::hidePopup();
}

void GridComboBox::showPopup() {
  closing_popup_ = false;
  QComboBox::showPopup();
}

void GridComboBox::keyPressEvent(QKeyEvent* event) {
  closing_popup_ = false;
  QComboBox::keyPressEvent(event);
}

void GridComboBox::wheelEvent(QWheelEvent* event) {
  closing_popup_ = false;
  QComboBox::wheelEvent(event);
}

GridDelegate::GridDelegate(GridTable& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const int col = index.column();
  const int row = index.row() + 1;
  const CellEditor kind = grid_.Model().Editor(col);
  if (kind == CellEditor::Text) {
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
  }
  if (kind != CellEditor::List && kind != CellEditor::List_Or_Text) {
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  auto* combo = new GridComboBox(parent);
  if (kind == CellEditor::List_Or_Text) {
    combo->Make_Free_Text();
  }
  combo->addItems(grid_.List_For(col, row));
  auto* self = const_cast<GridDelegate*>(this);
  const QPersistentModelIndex cell(index);
  connect(combo, &GridComboBox::Item_Picked, self, [self, combo, cell](const QString& text) {
    emit self->commitData(combo);
    emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
    if (cell.isValid()) emit self->Item_Picked(cell, text);
  });
  return combo;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<GridComboBox*>(editor);
  if (!combo) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  const QString text = index.data(Qt::EditRole).toString();
  combo->setCurrentIndex(combo->findText(text));
  if (combo->isEditable()) combo->setEditText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = qobject_cast<GridComboBox*>(editor);
  if (!combo) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  if (combo->isEditable()) {
    model->setData(index, combo->currentText(), Qt::EditRole);
  } else if (combo->currentIndex() >= 0) {
    // A cell whose text is not in the list keeps it until an entry is chosen.
    model->setData(index, combo->itemText(combo->currentIndex()), Qt::EditRole);
  }
}

bool GridDelegate::Is_Check_Box(const QModelIndex& index) const {
  return grid_.Model().Editor(index.column()) == CellEditor::Check_Box;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  Paint_Cell(painter, option, index);
  Paint_Focus(painter, option);
}

// The current cell of the table that has the focus carries a frame that no style
// leaves out: the keyboard's place must be seen before a key is pressed.
void GridDelegate::Paint_Focus(QPainter* painter, const QStyleOptionViewItem& option) const {
  if (!(option.state & QStyle::State_HasFocus) || !grid_.hasFocus()) return;
  const bool selected = option.state & QStyle::State_Selected;
  QPen pen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight), 2);
  painter->save();
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
  painter->restore();
}

void GridDelegate::Paint_Cell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!Is_Check_Box(index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const bool ticked = cell.checkState == Qt::Checked;
  cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

  // The box and its tick in the table's own colours: the cell's text colour is chosen
  // against the column's ground, and the style would draw the tick in it on the box's
  // base colour (a dark tick on a dark box in a dark palette).
  QStyleOptionViewItem box = cell;
  box.palette = cell.widget ? cell.widget->palette() : QApplication::palette();
  const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, cell.widget);
  const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, cell.widget);
  box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, QSize(width, height), cell.rect);
  box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) | (ticked ? QStyle::State_On : QStyle::State_Off);
  if (!(index.flags() & Qt::ItemIsUserCheckable)) box.state &= ~QStyle::State_Enabled;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
  Outline_Box(*painter, box, cell.backgroundBrush.style() == Qt::NoBrush ? box.palette.base().color()
                                                                          : cell.backgroundBrush.color());
}

// A style may outline the box in a shade of the window colour that hardly differs from
// a dark table's ground; the box is outlined again in a colour that stands out on it.
void GridDelegate::Outline_Box(QPainter& painter, const QStyleOptionViewItem& box, const QColor& ground) {
  const QColor outline = Readable_On(box.palette.color(QPalette::Mid), ground, kMarkContrast);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(outline, 0));
  painter.drawRect(box.rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

void GridDelegate::Toggle(QAbstractItemModel* model, const QModelIndex& index) const {
  const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// A check-box cell toggles on a click anywhere in it, and on Space.
bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  if (!Is_Check_Box(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
  if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
      Toggle(model, index);
      return true;
    }
    case QEvent::MouseButtonDblClick:
      return true;  // the press and release of the second click already toggled
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      Toggle(model, index);
      return true;
    }
    default:
      return false;
  }
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || Is_Check_Box(index)) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
  // The style leaves this margin on each side of the text (as Qt's own item views do).
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
  if (cell.fontMetrics.horizontalAdvance(cell.text) + 2 * margin <= room.width()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  QToolTip::showText(event->globalPos(), cell.text, view, view->visualRect(index));
  return true;
}

// Enter inside an open editor stores the text and, when jumping is on, moves on.
bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor && event->type() == QEvent::KeyPress && grid_.Jump_Enabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      grid_.Jump_To_Next_Cell();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace qm::ui
