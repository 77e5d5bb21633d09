#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/dali/dali_tables.h"
#include "core/dali/table_editing.h"
#include "core/i18n/ui_strings.h"
#include "ui/grid/grid_table.h"

namespace qm::ui {

// The search box and quick filters above a table: rows that do not pass are hidden,
// so the rows shown keep their own row numbers and an edit lands in the row edited.
class TableFilterBar final : public QWidget {
  Q_OBJECT
 public:
  // A quick filter of the list: its caption (UI text), and the highest number it takes
  // (0: it takes none).
  struct Choice {
    int text;
    dali::QuickFilter quick;
    int highest_number;
  };
  // Gives the rows of a ListedRows filter when it is applied.
  using Listed_Rows = std::function<std::vector<int>()>;

  TableFilterBar(GridTable& grid, const dali::Table& table, std::vector<Choice> choices, Listed_Rows listed,
                 QWidget* parent = nullptr);

  void Set_Texts(const UiStrings& strings);
  // Every row shown again, the search box and the quick filter emptied.
  void Clear();
  // Hides the rows that do not pass and counts the others. A current cell the filter
  // hides moves to the first row shown, so that typing never edits a row out of sight.
  void Apply();
  // Before the window moves the current cell to `row` for the user: a filter that
  // hides it is cleared, and Note says so.
  void Reveal_Row(int row);

  QLineEdit* Search;
  QComboBox* Quick;  // "All rows" first, then the choices; hidden when there are none
  QSpinBox* Number;  // the channel or function of a quick filter that takes one
  QLabel* Shown;
  QLabel* Note;  // "Filter cleared to show row n." until the filter changes again

 private:
  dali::RowFilter Filter() const;
  void Quick_Changed();
  void Name_Number();
  void Filter_Changed();
  void Go_To_First_Shown();

  GridTable& grid_;
  const dali::Table& table_;
  std::vector<Choice> choices_;
  Listed_Rows listed_;
  const UiStrings* strings_ = nullptr;
};

}  // namespace qm::ui
