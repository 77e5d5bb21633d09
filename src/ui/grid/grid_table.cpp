/*
 * Sets up a Qt table view over its own model and delegate, and translates between grid coordinates
 * and Qt indexes. Text, flags and notifications live in the model; this class adds selection,
 * keyboard movement, per-column lists and header menus. A pick in a drop-down travels from the
 * delegate's signal to Item_Picked with the row counted from 1. The program state is held by
 * reference and read at each key press or double-click, so a changed setting works at once, and
 * the state must outlive the table.
 */
#include "ui/grid/grid_table.h"

#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

#include "ui/grid/grid_delegate.h"

namespace qm::ui {

GridTable::GridTable(const ProgramState& state, QWidget* parent)
    : QTableView(parent), state_(state), delegate_(new GridDelegate(*this)) {
  setModel(&model_);
  setItemDelegate(delegate_);
  // A block of cells can be selected for copying and fill down.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Text stays on one line, as the fixed row height leaves no room for a second.
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Tab and Shift+Tab go on to the window's next and previous control; the arrow keys
  // move between cells.
  setTabKeyNavigation(false);

  // Rows have one fixed height, so the view never measures them.
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(fontMetrics().height() + 6);

  QHeaderView* header = horizontalHeader();
  header->setHighlightSections(false);
  header->setSectionsClickable(true);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view fits a column on a double-click of its header edge by itself; here that
  // depends on the DoubleClickAutoSize setting, so the built-in reaction is removed.
  disconnect(header, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  // One handler serves both the edge and the middle of a header cell.
  connect(header, &QHeaderView::sectionHandleDoubleClicked, this, &GridTable::Header_Double_Click);
  connect(header, &QHeaderView::sectionDoubleClicked, this, &GridTable::Header_Double_Click);
  connect(header, &QHeaderView::customContextMenuRequested, this, &GridTable::Show_Header_Menu);

  // The view has already made its own selection when this signal arrives; Select_Row then replaces
  // it with the whole row.
  connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    if (index.column() == 0 && model_.Fixed_First_Column()) Select_Row(index.row() + 1);
  });
  connect(delegate_, &GridDelegate::Item_Picked, this, [this](const QModelIndex& index, const QString& text) {
    emit Item_Picked(index.column(), index.row() + 1, text);
  });
}

// Lists, list sources and header menus are kept by column number and survive this, while the
// model's column settings are reset.
void GridTable::Set_Size(int columns, int rows) { model_.Resize(columns, rows); }

void GridTable::Set_List(int col, const QStringList& items) { lists_[col] = items; }

void GridTable::Set_List_Source(int col, List_Source source) { list_sources_[col] = std::move(source); }

QStringList GridTable::List_For(int col, int row) const {
  // A source wins over a fixed list set for the same column.
  if (auto source = list_sources_.find(col); source != list_sources_.end()) return source->second(row);
  if (auto list = lists_.find(col); list != lists_.end()) return list->second;
  return {};
}

void GridTable::Add_Header_Menu_Item(int col, const QString& caption, std::function<void()> action) {
  // The reference points into the map, so the menu created below is stored there for later calls.
  // The table is its parent and deletes it.
  QMenu*& menu = header_menus_[col];
  if (!menu) menu = new QMenu(this);
  connect(menu->addAction(caption), &QAction::triggered, this, std::move(action));
}

QMenu* GridTable::Header_Menu(int col) const {
  const auto menu = header_menus_.find(col);
  return menu == header_menus_.end() ? nullptr : menu->second;
}

// `position` is in the coordinates of the header's viewport.
void GridTable::Show_Header_Menu(const QPoint& position) {
  QHeaderView* header = horizontalHeader();
  // Beside the last column logicalIndexAt gives -1, which has no menu, so nothing opens.
  if (QMenu* menu = Header_Menu(header->logicalIndexAt(position))) {
    menu->popup(header->viewport()->mapToGlobal(position));
  }
}

int GridTable::Current_Col() const {
  const QModelIndex current = currentIndex();
  if (current.isValid()) return current.column();
  return model_.Fixed_First_Column() ? 1 : 0;
}

int GridTable::Current_Row() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : 1;
}

void GridTable::Set_Current(int col, int row) {
  // A position outside the table is ignored, not clamped: the current cell stays where it is.
  if (col < 0 || col >= Col_Count() || row < 1 || row > Row_Count()) return;
  setCurrentIndex(Model_Index(col, row));
}

GridTable::Block GridTable::Selected_Block() const {
  Block block{Current_Col(), Current_Col(), Current_Row(), Current_Row()};
  // The selection model knows nothing of hidden rows, so the block can span rows a filter hides;
  // Shown_Rows sorts those out.
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return block;
  block = {selected.front().column(), selected.front().column(), selected.front().row() + 1, selected.front().row() + 1};
  for (const QModelIndex& index : selected) {
    block.first_col = std::min(block.first_col, index.column());
    block.last_col = std::max(block.last_col, index.column());
    block.first_row = std::min(block.first_row, index.row() + 1);
    block.last_row = std::max(block.last_row, index.row() + 1);
  }
  return block;
}

std::vector<int> GridTable::Shown_Rows(int first, int last) const {
  std::vector<int> rows;
  // The range is cut to the table: 0 to 99 in a table of 5 rows looks at rows 1 to 5. A first row
  // beyond the last gives an empty result.
  for (int row = std::max(first, 1); row <= std::min(last, Row_Count()); ++row) {
    if (!isRowHidden(row - 1)) rows.push_back(row);
  }
  return rows;
}

bool GridTable::Any_Row_Hidden() const { return Shown_Rows(1, Row_Count()).size() < static_cast<size_t>(Row_Count()); }

void GridTable::Commit_Edit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    // Commit comes before close, because closing releases the editor and the text in it. NoHint
    // keeps the view from opening the next cell's editor.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void GridTable::Select_Row(int row) {
  if (row < 1 || row > Row_Count() || Col_Count() == 0) return;
  // NoUpdate moves the current cell without touching the selection, which the next call then
  // replaces in one step.
  selectionModel()->setCurrentIndex(Model_Index(0, row), QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(Model_Index(0, row), Model_Index(Col_Count() - 1, row)),
                           QItemSelectionModel::ClearAndSelect);
}

void GridTable::Jump_To_Next_Cell() {
  const int col = Current_Col();
  const int row = Current_Row();
  // Column 0 is no starting point for a jump, whether it is fixed or not.
  if (col <= 0 || row <= 0) return;
  int next = col + 1;
  while (next < Col_Count() && isColumnHidden(next)) ++next;
  if (next < Col_Count()) {
    Set_Current(next, row);
    return;
  }
  // Rows a filter hides are passed over.
  int next_row = row;
  // Steps before it tests, so the search leaves the starting row first and ends there at the
  // latest. With 5 rows, 4 and 5 hidden, it goes from row 3 over 4 and 5 to row 1. If every other
  // row is hidden, the jump lands in column 1 of the same row.
  do {
    next_row = next_row < Row_Count() ? next_row + 1 : 1;
  } while (next_row != row && isRowHidden(next_row - 1));
  Set_Current(1, next_row);
}

void GridTable::Header_Double_Click(int col) {
  if (state_.DoubleClickAutoSize && col >= 0 && col < Col_Count()) resizeColumnToContents(col);
}

// With jumping on, Enter is always consumed, even where there is no next cell.
void GridTable::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key, Key_Enter the one on the number pad.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && Jump_Enabled()) {
    Jump_To_Next_Cell();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// A list opened with the mouse shows its entries at once.
bool GridTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // The base class creates the editor, so it must run before indexWidget can find one.
  if (!QTableView::edit(index, trigger, event)) return false;
  const bool by_mouse = trigger == QAbstractItemView::DoubleClicked || trigger == QAbstractItemView::SelectedClicked;
  if (auto* combo = qobject_cast<GridComboBox*>(indexWidget(index)); combo && by_mouse) {
    // Waits until the mouse event in progress has been handled. With the combo box as context, the
    // call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
  }
  return true;
}

// The margin counts once for each side: a text 80 pixels wide with a margin of 4 needs 88.
int GridTable::Header_Width(int col) const {
  const QHeaderView* header = horizontalHeader();
  return header->fontMetrics().horizontalAdvance(Header(col)) +
         2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

}  // namespace qm::ui
