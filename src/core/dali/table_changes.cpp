/*
 * Records how two states of the tables differ as a list of cell changes and plays that list in
 * either direction. Each change holds the page, the place and the whole cell before and after, so
 * applying it needs nothing but the tables. Places are plain row and column numbers, so a change
 * fits only tables whose rows stand as they did when it was recorded.
 */
#include "core/dali/table_changes.h"

#include <algorithm>

namespace qm::dali {
namespace {

// A Cell field left out of this comparison could change without Differences recording it.
bool Same_Cell(const Cell& a, const Cell& b) {
  return a.text == b.text && a.checked == b.checked && a.read_only == b.read_only && a.file_row == b.file_row;
}

// One body for the const and the mutable look-up.
template <class Tables>
auto& Table_In(Tables& tables, DaliPage page) {
  switch (page) {
    case DaliPage::Rules: return tables.rules;
    case DaliPage::Functions: return tables.functions;
    case DaliPage::Devices: break;
  }
  return tables.devices;
}

}  // namespace

Table& Table_Of(DaliTables& tables, DaliPage page) { return Table_In(tables, page); }
const Table& Table_Of(const DaliTables& tables, DaliPage page) { return Table_In(tables, page); }

// The bounds come from `before` alone, so `after` needs at least as many rows and columns;
// anything beyond them is not compared. Column 0 is included.
void Add_Differences(DaliPage page, const Table& before, const Table& after, TableChange& change) {
  for (int row = 1; row <= before.Row_Count(); ++row) {
    for (int column = 0; column < before.Column_Count(); ++column) {
      const Cell& old_cell = before.At(row, column);
      const Cell& new_cell = after.At(row, column);
      if (!Same_Cell(old_cell, new_cell)) change.cells.push_back({page, row, column, old_cell, new_cell});
    }
  }
}

TableChange Differences(const DaliTables& before, const DaliTables& after) {
  TableChange change;
  for (DaliPage page : {DaliPage::Devices, DaliPage::Rules, DaliPage::Functions}) {
    Add_Differences(page, Table_Of(before, page), Table_Of(after, page), change);
  }
  return change;
}

// Backwards, so that a cell changed twice in one change gets its first state back.
void Apply_Before(const TableChange& change, DaliTables& tables) {
  for (auto cell = change.cells.rbegin(); cell != change.cells.rend(); ++cell) {
    Table_Of(tables, cell->table).At(cell->row, cell->column) = cell->before;
  }
}

void Apply_After(const TableChange& change, DaliTables& tables) {
  // Goes in recorded order, so that of two changes to one cell the later one stands.
  for (const CellChange& cell : change.cells) Table_Of(tables, cell.table).At(cell.row, cell.column) = cell.after;
}

std::vector<int> Changed_Rows(const TableChange& change, DaliPage page) {
  std::vector<int> rows;
  for (const CellChange& cell : change.cells) {
    if (cell.table == page) rows.push_back(cell.row);
  }
  // std::unique drops only neighbouring duplicates, hence the sort: 4, 2, 4 becomes 2, 4, 4 and
  // then 2, 4.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace qm::dali
