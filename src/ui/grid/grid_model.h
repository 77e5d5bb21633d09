#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <vector>

namespace qm::ui {

// How the cells of a column are edited.
enum class CellEditor {
  Read_Only,     // shown, never edited
  Text,          // plain line editor
  List,          // drop-down list: only its items can be chosen
  List_Or_Text,  // drop-down list whose text can also be typed freely
  Check_Box,     // ticked / unticked instead of text
};

// The cells of one grid table. Grid coordinates are (column, row) with row 0 the
// header row and rows 1..Row_Count() the data rows; Qt model row i is grid row i + 1.
// Storage is flat and owned here, so filling a whole table costs one string per cell
// and a single change notification when done inside Begin_Update / End_Update.
class GridModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Resets the table to `columns` empty columns and `rows` empty data rows.
  void Resize(int columns, int rows);
  int Col_Count() const { return static_cast<int>(columns_.size()); }
  int Row_Count() const { return rows_; }

  void Set_Header(int col, const QString& text);
  const QString& Header(int col) const { return columns_[Col(col)].header; }
  void Set_Hint(int col, const QString& text) { columns_[Col(col)].hint = text; }
  const QString& Hint(int col) const { return columns_[Col(col)].hint; }
  void Set_Editor(int col, CellEditor editor) { columns_[Col(col)].editor = editor; }
  CellEditor Editor(int col) const { return columns_[Col(col)].editor; }
  void Set_Background(int col, const QColor& colour) { columns_[Col(col)].background = colour; }
  const QColor& Background(int col) const { return columns_[Col(col)].background; }
  // Column 0 drawn like the header: grey, centred, never edited.
  void Set_Fixed_First_Column(bool fixed) { fixed_first_column_ = fixed; }
  bool Fixed_First_Column() const { return fixed_first_column_; }

  const QString& Cell(int col, int row) const { return At(col, row).text; }
  void Set_Cell(int col, int row, const QString& text);
  bool Checked(int col, int row) const { return At(col, row).checked; }
  void Set_Checked(int col, int row, bool checked);
  bool Read_Only(int col, int row) const { return At(col, row).read_only; }
  void Set_Read_Only(int col, int row, bool read_only);

  // Between these two calls changes are stored without notifying the view;
  // End_Update repaints the whole table once.
  void Begin_Update() { ++batch_depth_; }
  void End_Update();

  bool Is_Editable(int col, int row) const;

  // Whether an edit through the view may put `text` into a cell; a refused text leaves
  // the cell as it was. Without a check every text is taken.
  using Text_Check = std::function<bool(int col, int row, const QString& text)>;
  void Set_Text_Check(Text_Check check) { text_check_ = std::move(check); }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Col_Count(); }
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // A cell changed on its own, outside Begin_Update / End_Update: the user edited it
  // through the view (an editor, a check box click) or one Set_Cell / Set_Checked set
  // it. The cell already holds the new value. Batched changes never raise it.
  void Cell_Edited(int col, int row);

 private:
  struct Column {
    QString header, hint;
    CellEditor editor = CellEditor::Text;
    QColor background = Qt::white;
  };
  struct Item {
    QString text;
    bool checked = false;
    bool read_only = false;
  };

  static size_t Col(int col) { return static_cast<size_t>(col); }
  Item& At(int col, int row) { return cells_[Index(col, row)]; }
  const Item& At(int col, int row) const { return cells_[Index(col, row)]; }
  size_t Index(int col, int row) const {
    return static_cast<size_t>(row - 1) * columns_.size() + static_cast<size_t>(col);
  }
  void Changed(int col, int row);

  std::vector<Column> columns_;
  std::vector<Item> cells_;
  Text_Check text_check_;
  int rows_ = 0;
  int batch_depth_ = 0;
  bool fixed_first_column_ = false;
};

}  // namespace qm::ui
