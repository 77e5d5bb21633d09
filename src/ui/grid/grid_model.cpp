/*
 * Keeps a grid's cells in one flat vector, row after row, and answers a Qt view's questions about
 * them. Callers count data rows from 1 while Qt counts from 0, so the Qt overrides add one and the
 * notifications subtract it. An edit made in the view goes through setData, which tests it and
 * hands it to the same setters the program calls. A value that differs then reaches Changed, which
 * notifies the view or stays silent during a batch.
 */
#include "ui/grid/grid_model.h"

#include <QGuiApplication>
#include <QPalette>

#include "ui/contrast.h"

namespace qm::ui {

// Headers, hints, editors and backgrounds go back to their defaults along with the cells, so
// columns must be set up after this call. The fixed first column, the text check and an open batch
// stay as they were.
void GridModel::Resize(int columns, int rows) {
  beginResetModel();
  columns_.assign(static_cast<size_t>(columns), Column{});
  rows_ = rows;
  cells_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), Item{});
  endResetModel();
}

void GridModel::Set_Header(int col, const QString& text) {
  columns_[Col(col)].header = text;
  if (batch_depth_ == 0) emit headerDataChanged(Qt::Horizontal, col, col);
}

void GridModel::Set_Cell(int col, int row, const QString& text) {
  Item& item = At(col, row);
  // An equal text raises no signal, so a Cell_Edited handler may store the same text again without
  // looping.
  if (item.text == text) return;
  item.text = text;
  Changed(col, row);
}

void GridModel::Set_Checked(int col, int row, bool checked) {
  Item& item = At(col, row);
  if (item.checked == checked) return;
  item.checked = checked;
  Changed(col, row);
}

void GridModel::Set_Read_Only(int col, int row, bool read_only) { At(col, row).read_only = read_only; }

void GridModel::End_Update() {
  // Batches nest: after two Begin_Update calls the first End_Update only lowers the depth to 1,
  // and the second one notifies. With no rows or no columns there is no cell index to report.
  if (--batch_depth_ > 0 || rows_ == 0 || columns_.empty()) return;
  emit headerDataChanged(Qt::Horizontal, 0, Col_Count() - 1);
  emit dataChanged(index(0, 0), index(rows_ - 1, Col_Count() - 1));
}

void GridModel::Changed(int col, int row) {
  if (batch_depth_ > 0) return;
  const QModelIndex cell = index(row - 1, col);
  emit dataChanged(cell, cell);
  emit Cell_Edited(col, row);
}

bool GridModel::Is_Editable(int col, int row) const {
  if (col == 0 && fixed_first_column_) return false;
  return Editor(col) != CellEditor::Read_Only && !Read_Only(col, row);
}

namespace {

// The columns keep the background colours they are given whatever the palette; their
// text takes the palette's text or base colour, whichever stands out more on it.
QColor Text_Colour_On(const QColor& background) {
  const QPalette palette = QGuiApplication::palette();
  const QColor text = palette.text().color();
  const QColor base = palette.base().color();
  return Contrast_Ratio(text, background) >= Contrast_Ratio(base, background) ? text : base;
}

}  // namespace

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = index.column();
  const int row = index.row() + 1;
  const bool fixed = col == 0 && fixed_first_column_;
  const bool check_box = Editor(col) == CellEditor::Check_Box;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A check-box cell gives no text and a text cell no check state, so each is shown as one or
      // the other.
      return check_box ? QVariant() : QVariant(Cell(col, row));
    case Qt::CheckStateRole:
      return check_box ? QVariant(Checked(col, row) ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::BackgroundRole:
      return fixed ? QGuiApplication::palette().button().color() : Background(col);
    case Qt::ForegroundRole:
      return fixed ? QGuiApplication::palette().buttonText().color() : Text_Colour_On(Background(col));
    case Qt::TextAlignmentRole:
      return fixed ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only edits from the view are held to Is_Editable and the text check; Set_Cell and Set_Checked
  // write to read-only cells too.
  if (!index.isValid() || !Is_Editable(index.column(), index.row() + 1)) return false;
  const int col = index.column();
  const int row = index.row() + 1;
  if (role == Qt::CheckStateRole && Editor(col) == CellEditor::Check_Box) {
    Set_Checked(col, row, value.toInt() == Qt::Checked);
    return true;
  }
  if (role == Qt::EditRole && Editor(col) != CellEditor::Check_Box) {
    if (text_check_ && !text_check_(col, row, value.toString())) return false;
    Set_Cell(col, row, value.toString());
    return true;
  }
  return false;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= Col_Count()) return {};
  if (role == Qt::DisplayRole) return Header(section);
  // Hints belong to the header cells only; data cells never show one.
  if (role == Qt::ToolTipRole && !Hint(section).isEmpty()) return Hint(section);
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!Is_Editable(index.column(), index.row() + 1)) return flags;
  // Without ItemIsEditable the view opens no editor over a check box.
  return flags | (Editor(index.column()) == CellEditor::Check_Box ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

}  // namespace qm::ui
