#pragma once

#include <QObject>
#include <QUndoStack>
#include <array>
#include <functional>
#include <optional>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"
#include "core/dali/table_changes.h"
#include "core/dali/table_editing.h"
#include "core/i18n/ui_strings.h"
#include "ui/grid/grid_table.h"
#include "ui/message_boxes.h"

namespace qm::ui {

// The editing of the DALI Access window's three tables: every change, whether typed,
// picked, ticked or made by an operation, becomes one step of an undo history that
// lasts for one opening of the window. The core tables always hold what the grids
// show: a change is made on the core tables and the cells it touched are shown, a
// cell the user edits in a grid is taken into its table at once.
class TableEditing final : public QObject {
  Q_OBJECT
 public:
  // The grids of the devices, the rules and the function rules, in page order.
  using Grids = std::array<GridTable*, 3>;

  TableEditing(dali::DaliTables& tables, const Grids& grids, const UiStrings& strings, MessageBoxes& boxes,
               QObject* parent = nullptr);

  QUndoStack& History() { return history_; }

  // Shows every cell of the three tables and forgets the history (a new opening).
  void Start();

  // Runs `change` on the tables and records what it changed as one step; nothing is
  // recorded when nothing changed. With `with_last`, the step joins the one before
  // it (a condition set by picking an event belongs to the pick).
  void Apply(const std::function<void(dali::DaliTables&)>& change, bool with_last = false);

  // Every operation below works on the rows shown: rows a filter hides are passed
  // over and never change. Each change is one step.
  // The selected block of a page's grid as tab-separated text, and as CSV beside it.
  void Copy_Block(dali::DaliPage page);
  // The clipboard's tab-separated block at the current cell, its lines into the rows
  // shown from there down. A block that needs more rows or columns than there are is
  // refused before anything changes; cells the columns cannot take stay as they were
  // and are listed in one message.
  void Paste_Block(dali::DaliPage page);
  // The first selected cell of each selected column into the selected cells below
  // it; with `series`, counting up where the column allows it.
  void Fill_Down(dali::DaliPage page, bool series);
  // Empties the selected cells (Delete, Backspace); cut copies them first.
  void Clear_Block(dali::DaliPage page);
  void Cut_Block(dali::DaliPage page);

  // A typed text refused as the edit ended (Typed_Text_Can_Be_Held) is named once the
  // editor has closed; this names it at once, for a button that ended the edit and must
  // not go on. True when there was one.
  bool Report_Typed_Refusal();

  // Shows a step's cells, before or after it; used by the undo commands.
  void Show_Change(const dali::TableChange& change, bool after);

 signals:
  // Start has shown the tables of a new opening.
  void Started();

 private:
  void Take_Edited_Cell(dali::DaliPage page, int col, int row);
  bool Typed_Text_Can_Be_Held(dali::DaliPage page, int col, int row, const QString& text);
  void Report_Refused(dali::DaliPage page, const std::vector<dali::CellAt>& refused);
  GridTable& Grid(dali::DaliPage page) const { return *grids_[static_cast<size_t>(page)]; }

  dali::DaliTables& tables_;
  Grids grids_;
  const UiStrings& strings_;
  MessageBoxes& boxes_;
  QUndoStack history_;
  struct TypedRefusal {
    dali::DaliPage page;
    dali::CellAt cell;
  };
  std::optional<TypedRefusal> typed_refusal_;
};

// The lines joined, at most 20 of them and then how many more there are.
std::string Listed_Lines(const std::vector<std::string>& lines, const UiStrings& strings);

// Every cell of `table` into `grid`: check boxes bound to a text show "Y" as ticked.
void Show_Table(GridTable& grid, const dali::Table& table);

}  // namespace qm::ui
