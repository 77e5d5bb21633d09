#pragma once

#include <vector>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_tables.h"

namespace qm::dali {

// A change to the window's tables as the cells it touched, each with what it held
// before and after. One user action (a typed cell, a row operation with the
// references it renumbered, a pasted block, an import) is one change, whatever
// tables it spans; undo puts the before cells back, redo the after cells.

struct CellChange {
  DaliPage table;
  int row;
  int column;
  Cell before;
  Cell after;
};

struct TableChange {
  std::vector<CellChange> cells;
  bool Empty() const { return cells.empty(); }
};

Table& Table_Of(DaliTables& tables, DaliPage page);
const Table& Table_Of(const DaliTables& tables, DaliPage page);

// Adds to `change` every cell that differs between `before` and `after` (two states
// of the same table).
void Add_Differences(DaliPage page, const Table& before, const Table& after, TableChange& change);

// The cells that differ between two states of all three tables.
TableChange Differences(const DaliTables& before, const DaliTables& after);

void Apply_Before(const TableChange& change, DaliTables& tables);
void Apply_After(const TableChange& change, DaliTables& tables);

// The rows a change touches in one table, each once, in increasing order.
std::vector<int> Changed_Rows(const TableChange& change, DaliPage page);

}  // namespace qm::dali
