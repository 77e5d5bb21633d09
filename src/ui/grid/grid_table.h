#pragma once

#include <QMenu>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <vector>

#include "core/app/program_state.h"
#include "ui/grid/grid_model.h"

namespace qm::ui {

class GridDelegate;

// A table of text and check-box cells addressed by (column, row): row 0 is the fixed
// header row, rows 1..Row_Count() hold the data, and column 0 can be a fixed column
// (row numbers) that is never edited and selects its whole row when clicked.
// The two table conveniences follow the program state: Enter jumps to the next cell
// only with EnableJumpFieldTables, a header double-click fits the column to its
// content only with DoubleClickAutoSize.
class GridTable final : public QTableView {
  Q_OBJECT
 public:
  // Gives the items of the list of a cell, asked each time its editor opens.
  using List_Source = std::function<QStringList(int row)>;

  GridTable(const ProgramState& state, QWidget* parent = nullptr);
  using QTableView::edit;

  GridModel& Model() { return model_; }
  const GridModel& Model() const { return model_; }

  // Resets to `columns` columns and `rows` data rows, all cells empty.
  void Set_Size(int columns, int rows);
  int Col_Count() const { return model_.Col_Count(); }
  int Row_Count() const { return model_.Row_Count(); }

  void Set_Fixed_First_Column(bool fixed) { model_.Set_Fixed_First_Column(fixed); }
  void Set_Header(int col, const QString& text) { model_.Set_Header(col, text); }
  const QString& Header(int col) const { return model_.Header(col); }
  void Set_Hint(int col, const QString& text) { model_.Set_Hint(col, text); }
  const QString& Hint(int col) const { return model_.Hint(col); }
  void Set_Editor(int col, CellEditor editor) { model_.Set_Editor(col, editor); }
  void Set_Background(int col, const QColor& colour) { model_.Set_Background(col, colour); }
  void Set_Width(int col, int width) { setColumnWidth(col, width); }
  // The width the column's header text needs, its margins included.
  int Header_Width(int col) const;

  // The items of a List or List_Or_Text column: fixed, or asked per row.
  void Set_List(int col, const QStringList& items);
  void Set_List_Source(int col, List_Source source);
  QStringList List_For(int col, int row) const;

  // A right click on the header cell of `col` opens a menu holding these items.
  void Add_Header_Menu_Item(int col, const QString& caption, std::function<void()> action);
  QMenu* Header_Menu(int col) const;

  const QString& Cell(int col, int row) const { return model_.Cell(col, row); }
  void Set_Cell(int col, int row, const QString& text) { model_.Set_Cell(col, row, text); }
  bool Checked(int col, int row) const { return model_.Checked(col, row); }
  void Set_Checked(int col, int row, bool checked) { model_.Set_Checked(col, row, checked); }
  void Begin_Update() { model_.Begin_Update(); }
  void End_Update() { model_.End_Update(); }

  // The focused cell; row 1 and column 1 (0 without fixed column) while none is focused.
  int Current_Col() const;
  int Current_Row() const;
  void Set_Current(int col, int row);
  // The smallest rectangle holding every selected cell; the current cell alone when
  // nothing is selected.
  struct Block {
    int first_col, last_col, first_row, last_row;
  };
  Block Selected_Block() const;
  // The rows from `first` to `last` that no filter hides, in order.
  std::vector<int> Shown_Rows(int first, int last) const;
  bool Any_Row_Hidden() const;
  // Stores the text of an open editor in its cell and closes the editor.
  void Commit_Edit();
  // Selects every cell of `row` and makes its first cell current.
  void Select_Row(int row);

  bool Jump_Enabled() const { return state_.EnableJumpFieldTables; }
  // From the current cell to the next visible column; after the last visible column
  // to column 1 of the next row shown, and from the last row to row 1.
  void Jump_To_Next_Cell();
  // A double-click on the header cell of `col`: fits it to its widest content
  // when DoubleClickAutoSize is on, otherwise nothing.
  void Header_Double_Click(int col);

 signals:
  // The user chose `text` from the list of cell (col, row); the cell already holds it.
  // Typed text never raises it.
  void Item_Picked(int col, int row, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void Show_Header_Menu(const QPoint& position);
  QModelIndex Model_Index(int col, int row) const { return model_.index(row - 1, col); }

  const ProgramState& state_;
  GridModel model_;
  GridDelegate* delegate_;
  std::map<int, QStringList> lists_;
  std::map<int, List_Source> list_sources_;
  std::map<int, QMenu*> header_menus_;
};

}  // namespace qm::ui
