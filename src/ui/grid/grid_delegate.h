#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

namespace qm::ui {

class GridTable;

// The drop-down editor of a list cell. It tells a pick from its list apart from
// typed text: Item_Picked fires only when the user chooses an entry of the open list
// (mouse or keyboard), never for typed text that happens to match an entry.
class GridComboBox final : public QComboBox {
  Q_OBJECT
 public:
  explicit GridComboBox(QWidget* parent);
  // Makes the list editable: any text can be typed and is kept exactly as typed.
  void Make_Free_Text();
  void showPopup() override;
  void hidePopup() override;

 signals:
  void Item_Picked(const QString& text);

 private:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  bool closing_popup_ = false;
};

// Editors and painting of the cells of a GridTable: line editors, drop-down lists,
// check boxes drawn in the middle of their cell and toggled by a click anywhere in it.
class GridDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit GridDelegate(GridTable& grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void Paint_Cell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void Paint_Focus(QPainter* painter, const QStyleOptionViewItem& option) const;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // A cell whose text is cut short to fit its column shows the whole text as its tooltip.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 signals:
  // An entry was chosen from the list of the cell at Qt model `index`; already stored.
  void Item_Picked(const QModelIndex& index, const QString& text);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  bool Is_Check_Box(const QModelIndex& index) const;
  static void Outline_Box(QPainter& painter, const QStyleOptionViewItem& box, const QColor& ground);
  void Toggle(QAbstractItemModel* model, const QModelIndex& index) const;

  GridTable& grid_;
};

}  // namespace qm::ui
