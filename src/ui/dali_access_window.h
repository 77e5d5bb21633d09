#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"
#include "ui/app_context.h"
#include "ui/first_show_dialog.h"
#include "ui/grid/grid_table.h"
#include "ui/grid/table_editing.h"
#include "ui/grid/table_filter_bar.h"
#include "ui/problem_list.h"
#include "ui/title_area.h"

namespace qm::ui {

// The DALI Access window: the device table, the DALI-2 input rules and the function
// rules of the active project. It is created once; every showing reloads the tables
// from the project's DALI files, OK checks and saves both files, Cancel discards.
// Escape and the title-bar close discard too, but ask first when anything was changed.
// The window only moves cells between its grids and the core tables; the checks,
// files and row operations are the core's.
class TFDALI_Access : public FirstShowDialog {
  Q_OBJECT
 public:
  explicit TFDALI_Access(AppContext& context, QWidget* parent = nullptr);

  // Captions, headers, hints and the device names from the UI string table; the cells keep their contents.
  // Before the first showing only the caption: the rest takes the texts of that moment when built.
  void Set_Lang();

  void Btn_OKClick();
  void Btn_CancelClick();
  void Btn_SelectAllClick();
  void Btn_ClearAllClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();

  // Built on the first showing (null until then): the grids and their cells are the
  // costly part of the program's start, and many runs never open this window.
  TitleArea* Title = nullptr;
  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
  QTabWidget* PC_DALI = nullptr;
  GridTable* ACG_DALI_Device = nullptr;
  GridTable* ASG = nullptr;
  GridTable* ACG = nullptr;
  QWidget* TS_Select_Device = nullptr;
  QWidget* TS_Set_Access = nullptr;
  QWidget* TS_Functions = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_SelectAll = nullptr;
  QPushButton* Btn_ClearAll = nullptr;
  QPushButton* Btn_DelRow = nullptr;
  QPushButton* Btn_InsRow = nullptr;
  QPushButton* Btn_CopyRow = nullptr;
  QPushButton* Btn_PasteRow = nullptr;
  // Undo and redo of every change to the tables during one opening.
  QPushButton* Btn_Undo = nullptr;
  QPushButton* Btn_Redo = nullptr;
  TableEditing* Editing() const { return editing_; }
  // Export... / Import... of the current page's table as CSV.
  QPushButton* Btn_Export = nullptr;
  QPushButton* Btn_Import = nullptr;
  void Btn_ExportClick();
  void Btn_ImportClick();
  // The CSV file to write (`save`) or to read, the dialog opening on `suggested` (the
  // project folder, and for a save a name for the page's table); empty when the user
  // cancels. A file dialog unless replaced (tests give the path).
  std::function<QString(bool save, const QString& suggested)> Choose_Csv_File;
  // The search box and quick filters above each table, in page order.
  std::array<TableFilterBar*, 3> Filter_Bars{};

  // Every problem of the rule and function tables, kept up to date as cells change;
  // hidden while there is none. A double-click on a problem goes to its cell.
  ProblemList* LV_Problems = nullptr;

  // Runs the checks over the cells shown and refills LV_Problems (cell changes ask
  // for it through the event loop, so that a batch of changes checks once).
  void Update_Problems();
  void Go_To_Problem(QTreeWidgetItem* item);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build() override { FormCreate(); }
  void FormCreate();
  void FormShow();
  void Lay_Out_Grid(GridTable& grid, std::span<const dali::ColumnDef> columns, int rows);
  void Lay_Out_Buttons();
  void PC_DALIChange();
  void Compile_Function();
  void ACGItemPicked(int col, int row, const QString& text);
  void Delete_Function_Row(int row);
  // Shows the page of a cell and gives the cell the focus.
  void Show_Cell(dali::DaliPage page, int col, int row);
  GridTable& Page_Grid(dali::DaliPage page) const;
  std::string Rows_Lost_Text() const;

  // The editable table of the page shown, with its grid; nothing on the device page.
  struct PageTable {
    GridTable& grid;
    dali::Table& table;
    bool rules;  // the rule table, whose rows carry a check box
  };
  dali::DaliPage Current_Page() const;
  std::optional<PageTable> Page_Table();
  // Lets `change` work on `table` (one of the window's tables) as one undo step;
  // `with_last` joins it to the step before.
  void Edit_Table(dali::Table& table, const std::function<void(dali::Table&)>& change, bool with_last = false);
  void Lay_Out_Editing_Actions();
  void Set_Editing_Texts();
  void Lay_Out_Filter_Bars();
  QString Choose_Csv_File_With_Dialog(bool save, const QString& suggested);
  QString Suggested_Csv_File() const;
  // True when nothing differs from the opening, or the user agrees to lose what does.
  bool May_Discard();

  QTimer* problems_due_ = nullptr;  // single shot: the cells changed since the last check
  AppContext& context_;
  std::unique_ptr<dali::DaliTables> tables_;  // made with the window's contents
  std::unique_ptr<dali::DaliTables> opened_;  // the tables as this showing opened them
  TableEditing* editing_ = nullptr;
  struct EditingActions {
    QAction *undo, *redo, *copy, *cut, *paste, *clear, *fill_down, *fill_series;
  };
  EditingActions actions_{};
};

}  // namespace qm::ui
