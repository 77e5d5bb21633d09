/*
 * Turns edits of the three DALI grids into steps on one undo stack and keeps the core tables and
 * the grids equal. An operation such as a paste or a fill runs inside Apply, which compares the
 * tables before and after it and pushes the difference; a cell edited in a grid comes in through
 * the model's Cell_Edited and is pushed directly. QUndoStack calls redo as a step is pushed, so
 * Show_Change paints the cells the first time as well as on undo and redo. Cells that could not
 * take a value are collected and named in one message once the change is done.
 */
#include "ui/grid/table_editing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUndoCommand>
#include <algorithm>

#include "core/base/text.h"
#include "core/dali/table_editing.h"

namespace qm::ui {
namespace {

constexpr int kRefusedCells = 3063;
constexpr int kRefusedCell = 3064;
constexpr int kBlockDoesNotFit = 3065;
constexpr int kMoreCells = 3077;
constexpr int kBlockNeedsShownRows = 3300;
constexpr int kCharacterNotHeld = 3370;
constexpr size_t kMostLinesListed = 20;

// The table is addressed by row and column, the model by column and row. A TextCheckBox cell keeps
// its state in the text, so its tick is worked out here and a text that Is_Yes rejects shows as
// unticked.
void Show_Cell(GridModel& model, const dali::Table& table, int row, int col) {
  const dali::Cell& cell = table.At(row, col);
  switch (table.Columns()[static_cast<size_t>(col)].editor) {
    case dali::CellEditor::CheckBox:
      model.Set_Checked(col, row, cell.checked);
      break;
    case dali::CellEditor::TextCheckBox:
      model.Set_Checked(col, row, dali::Is_Yes(cell.text));
      break;
    default:
      model.Set_Cell(col, row, QString::fromStdString(cell.text));
      break;
  }
  model.Set_Read_Only(col, row, cell.read_only);
}

// The way back from Show_Cell, with the same choice by editor: the two switches have to agree, or
// an edit would be read from a field that is not shown. The read-only mark goes only from the
// table to the grid.
void Take_Cell(const GridModel& model, dali::Table& table, int row, int col) {
  dali::Cell& cell = table.At(row, col);
  switch (table.Columns()[static_cast<size_t>(col)].editor) {
    case dali::CellEditor::CheckBox:
      cell.checked = model.Checked(col, row);
      break;
    case dali::CellEditor::TextCheckBox:
      cell.text = model.Checked(col, row) ? dali::kYes : dali::kNo;
      break;
    default:
      cell.text = model.Cell(col, row).toStdString();
      break;
  }
}

// One step of the history. Steps made with `with_last` are folded into the step
// before them, so that one user action is undone whole.
class TableCommand final : public QUndoCommand {
 public:
  // The reference to the editing stays valid because the stack that owns the steps is a member of
  // it.
  TableCommand(TableEditing& editing, dali::TableChange change, bool with_last)
      : editing_(editing), change_(std::move(change)), with_last_(with_last) {}

  void undo() override { editing_.Show_Change(change_, false); }
  void redo() override { editing_.Show_Change(change_, true); }
  // QUndoStack offers a merge only to steps of the same id other than -1, so all steps share one
  // id and `with_last_` decides.
  int id() const override { return 1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const TableCommand*>(other);
    if (!next->with_last_) return false;
    // The stack has already run redo on the newer step and deletes it after a merge, so its cells
    // are copied here. One cell may then be listed twice, the earlier change first: A to B, then B
    // to C.
    change_.cells.insert(change_.cells.end(), next->change_.cells.begin(), next->change_.cells.end());
    return true;
  }

 private:
  TableEditing& editing_;
  dali::TableChange change_;
  bool with_last_;
};

}  // namespace

void Show_Table(GridTable& grid, const dali::Table& table) {
  GridModel& model = grid.Model();
  model.Begin_Update();
  // Table rows count from 1, columns from 0.
  for (int row = 1; row <= table.Row_Count(); ++row) {
    for (int col = 0; col < table.Column_Count(); ++col) Show_Cell(model, table, row, col);
  }
  model.End_Update();
}

TableEditing::TableEditing(dali::DaliTables& tables, const Grids& grids, const UiStrings& strings,
                           MessageBoxes& boxes, QObject* parent)
    : QObject(parent), tables_(tables), grids_(grids), strings_(strings), boxes_(boxes) {
  for (dali::DaliPage page : {dali::DaliPage::Devices, dali::DaliPage::Rules, dali::DaliPage::Functions}) {
    connect(&Grid(page).Model(), &GridModel::Cell_Edited, this,
            [this, page](int col, int row) { Take_Edited_Cell(page, col, row); });
    // The check gets the text before it is taken; false refuses it, so no step is made for it.
    Grid(page).Model().Set_Text_Check(
        [this, page](int col, int row, const QString& text) { return Typed_Text_Can_Be_Held(page, col, row, text); });
  }
}

void TableEditing::Start() {
  for (dali::DaliPage page : {dali::DaliPage::Devices, dali::DaliPage::Rules, dali::DaliPage::Functions}) {
    Show_Table(Grid(page), dali::Table_Of(tables_, page));
  }
  // Older steps hold cell values of the previous contents, and undoing one would write them into
  // the new tables. Started comes last, so its receivers find full grids and an empty history.
  history_.clear();
  emit Started();
}

void TableEditing::Apply(const std::function<void(dali::DaliTables&)>& change, bool with_last) {
  // A full copy, because `change` may touch any cell of any table and tells nobody which. The
  // grids are behind the tables from the next line until the push.
  const dali::DaliTables before = tables_;
  change(tables_);
  dali::TableChange made = dali::Differences(before, tables_);
  // Leaving before the push also keeps the steps that can still be redone, since a push discards
  // them.
  if (made.Empty()) return;
  history_.push(new TableCommand(*this, std::move(made), with_last));
}

// The grid already shows the new value; the step's first redo shows it again.
void TableEditing::Take_Edited_Cell(dali::DaliPage page, int col, int row) {
  dali::Table& table = dali::Table_Of(tables_, page);
  // A copy, since Take_Cell overwrites this cell in place.
  const dali::Cell before = table.At(row, col);
  Take_Cell(Grid(page).Model(), table, row, col);
  const dali::Cell& after = table.At(row, col);
  // Text and tick are all that Take_Cell can change, so an edit that ends with the old value
  // leaves no step.
  if (after.text == before.text && after.checked == before.checked) return;
  history_.push(new TableCommand(*this, dali::TableChange{{{page, row, col, before, after}}}, false));
}

// A typed text that the project files cannot hold leaves the cell as it was. The message
// comes once the editor has closed: a box opened while it is still closing would take its
// focus and have it commit the text again.
bool TableEditing::Typed_Text_Can_Be_Held(dali::DaliPage page, int col, int row, const QString& text) {
  const std::optional<char32_t> unheld = text::First_Unheld_Character(text.toStdString());
  if (!unheld) return true;
  // Only the latest refusal is kept; a second one before the timer fires replaces it.
  typed_refusal_ = TypedRefusal{page, {row, col, unheld}};
  QTimer::singleShot(0, this, [this] { Report_Typed_Refusal(); });
  return false;
}

// The timer and a button may both get here. Whichever comes first takes the refusal, and the other
// finds none and returns false, so the message appears once.
bool TableEditing::Report_Typed_Refusal() {
  if (!typed_refusal_) return false;
  const TypedRefusal refusal = *typed_refusal_;
  // Emptied before the message is shown, so that a timer firing while it is up has nothing left to
  // report.
  typed_refusal_.reset();
  Report_Refused(refusal.page, {refusal.cell});
  return true;
}

// The tables are set first and the grids are then painted from them, not from the values in the
// step, so a cell listed twice still shows what its table holds.
void TableEditing::Show_Change(const dali::TableChange& change, bool after) {
  if (after) {
    dali::Apply_After(change, tables_);
  } else {
    dali::Apply_Before(change, tables_);
  }
  // All three grids are bracketed because one step can hold cells of several pages.
  for (GridTable* grid : grids_) grid->Begin_Update();
  for (const dali::CellChange& cell : change.cells) {
    Show_Cell(Grid(cell.table).Model(), dali::Table_Of(tables_, cell.table), cell.row, cell.column);
  }
  for (GridTable* grid : grids_) grid->End_Update();
}

void TableEditing::Copy_Block(dali::DaliPage page) {
  const GridTable::Block block = Grid(page).Selected_Block();
  // With rows 2 to 6 selected and row 4 hidden, four lines are copied.
  const text::TextBlock texts = dali::Block_Of(dali::Table_Of(tables_, page),
                                               Grid(page).Shown_Rows(block.first_row, block.last_row),
                                               block.first_col, block.last_col);
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(text::Delimited_Text(texts, '\t')));
  data->setData("text/csv", QByteArray::fromStdString(text::Delimited_Text(texts, ',')));
  // The clipboard takes ownership of `data`.
  QGuiApplication::clipboard()->setMimeData(data);
}

void TableEditing::Paste_Block(dali::DaliPage page) {
  const text::DelimitedRead read = text::Read_Delimited(QGuiApplication::clipboard()->text().toStdString(), '\t');
  if (read.problem) {
    boxes_.Error(dali::Csv_Problem_Message(*read.problem, strings_));
    return;
  }
  if (read.rows.empty()) return;
  const GridTable& grid = Grid(page);
  // The target rows run from the current one to the end of the grid without the hidden ones, so
  // consecutive lines of the block may land in rows that are not adjacent.
  const std::vector<int> rows = grid.Shown_Rows(grid.Current_Row(), grid.Row_Count());
  dali::BlockPaste pasted;
  Apply([&](dali::DaliTables& tables) {
    // The result leaves through the captured `pasted`, as Apply returns nothing. A block that does
    // not fit changes no cell, so Apply records no step for it.
    pasted = dali::Paste_Block(dali::Table_Of(tables, page), rows, grid.Current_Col(), read.rows, tables.SelFunct);
  });
  if (!pasted.fits) {
    // Only the filter keeps a block that the whole table would take.
    const bool filtered = grid.Any_Row_Hidden() &&
                          grid.Current_Row() + static_cast<int>(read.rows.size()) - 1 <= grid.Row_Count();
    // With the current cell in row 8 of 10, three lines end at 8 + 3 - 1 = 10 and would fit the
    // whole table, so a hidden row is to blame; four lines end at 11 and do not fit either way.
    boxes_.Error(strings_[filtered ? kBlockNeedsShownRows : kBlockDoesNotFit]);
    return;
  }
  Report_Refused(page, pasted.refused);
}

void TableEditing::Fill_Down(dali::DaliPage page, bool series) {
  const GridTable::Block block = Grid(page).Selected_Block();
  const std::vector<int> rows = Grid(page).Shown_Rows(block.first_row, block.last_row);
  std::vector<dali::CellAt> refused;
  // The loop over the columns sits inside one Apply, so filling several columns is undone in one
  // go.
  Apply([&](dali::DaliTables& tables) {
    for (int col = block.first_col; col <= block.last_col; ++col) {
      const auto some = dali::Fill_Down(dali::Table_Of(tables, page), col, rows, series, tables.SelFunct);
      refused.insert(refused.end(), some.begin(), some.end());
    }
  });
  Report_Refused(page, refused);
}

void TableEditing::Clear_Block(dali::DaliPage page) {
  GridTable& grid = Grid(page);
  // An open editor is closed before the selection is read, so that its text cannot land in a cell
  // after it was emptied.
  grid.Commit_Edit();
  const GridTable::Block block = grid.Selected_Block();
  const std::vector<int> rows = grid.Shown_Rows(block.first_row, block.last_row);
  Apply([&](dali::DaliTables& tables) {
    dali::Clear_Cells(dali::Table_Of(tables, page), rows, block.first_col, block.last_col);
  });
}

void TableEditing::Cut_Block(dali::DaliPage page) {
  // Copying has to come first, as clearing empties the cells it reads. Only the clearing is a
  // step: undo brings the cells back and leaves the clipboard alone.
  Copy_Block(page);
  Clear_Block(page);
}

// One line per cell: the row, the column's header and, for a text the project files
// cannot hold, the character.
void TableEditing::Report_Refused(dali::DaliPage page, const std::vector<dali::CellAt>& refused) {
  // Callers pass their list unchecked; an empty one means that nothing was refused.
  if (refused.empty()) return;
  const dali::Table& table = dali::Table_Of(tables_, page);
  std::vector<std::string> lines;
  for (const dali::CellAt& cell : refused) {
    std::string line = Fill_Numbers(strings_[kRefusedCell], {cell.row}) + ": " +
                       strings_[table.Columns()[static_cast<size_t>(cell.column)].header];
    if (cell.unheld) line += ": " + Fill_Texts(strings_[kCharacterNotHeld], {text::Character_Name(*cell.unheld)});
    lines.push_back(std::move(line));
  }
  boxes_.Error(strings_[kRefusedCells] + "\n" + Listed_Lines(lines, strings_));
}

std::string Listed_Lines(const std::vector<std::string>& lines, const UiStrings& strings) {
  std::string text;
  // Of 23 lines, 20 are listed and a last one counts the other 3; exactly 20 get no such line.
  const size_t listed = std::min(lines.size(), kMostLinesListed);
  for (size_t i = 0; i < listed; ++i) text += (i > 0 ? "\n" : "") + lines[i];
  if (listed < lines.size()) {
    text += "\n" + Fill_Numbers(strings[kMoreCells], {static_cast<long long>(lines.size() - listed)});
  }
  return text;
}

}  // namespace qm::ui
