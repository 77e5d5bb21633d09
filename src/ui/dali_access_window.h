#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <optional>
#include <span>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"
#include "ui/app_context.h"
#include "ui/grid/grid_table.h"
#include "ui/title_area.h"

namespace qm::ui {

// The DALI Access window: the device table, the DALI-2 input rules and the function
// rules of the active project. It is created once; every showing reloads the tables
// from the project's DALI files, OK checks and saves both files, Cancel discards.
// The window only moves cells between its grids and the core tables; the checks,
// files and row operations are the core's.
class TFDALI_Access : public QDialog {
  Q_OBJECT
 public:
  explicit TFDALI_Access(AppContext& context, QWidget* parent = nullptr);

  // Captions, headers, hints and the device names from the UI string table; the cells keep their contents.
  void Set_Lang();

  void Btn_OKClick();
  void Btn_CancelClick();
  void Btn_SelectAllClick();
  void Btn_ClearAllClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();

  TitleArea* const Title;
  QLabel* const L_SW_Code;
  QLabel* const L_SW_Desc;
  QTabWidget* const PC_DALI;
  GridTable* const ACG_DALI_Device;
  GridTable* const ASG;
  GridTable* const ACG;
  QWidget* const TS_Select_Device;
  QWidget* const TS_Set_Access;
  QWidget* const TS_Functions;
  QPushButton* const Btn_OK;
  QPushButton* const Btn_Cancel;
  QPushButton* const Btn_SelectAll;
  QPushButton* const Btn_ClearAll;
  QPushButton* const Btn_DelRow;
  QPushButton* const Btn_InsRow;
  QPushButton* const Btn_CopyRow;
  QPushButton* const Btn_PasteRow;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void Lay_Out_Grid(GridTable& grid, std::span<const dali::ColumnDef> columns, int rows);
  void Lay_Out_Buttons();
  void PC_DALIChange();
  void Compile_Function();
  void ACGItemPicked(int col, int row, const QString& text);

  // The editable table of the page shown, with its grid; nothing on the device page.
  struct PageTable {
    GridTable& grid;
    dali::Table& table;
    bool rules;  // the rule table, whose rows carry a check box
  };
  dali::DaliPage Current_Page() const;
  std::optional<PageTable> Page_Table();
  // Takes the grid's cells into `table`, lets `change` work on it, shows the result.
  void Edit_Table(GridTable& grid, dali::Table& table, const std::function<void(dali::Table&)>& change);

  AppContext& context_;
  dali::DaliTables tables_;
};

}  // namespace qm::ui
