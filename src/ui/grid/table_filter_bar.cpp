/*
 * Hides the rows of a grid that fail the search text or the chosen quick filter. A change in the
 * search box, the list or the number ends in Apply, which has Filter gather the widgets into one
 * RowFilter, tests each table row against it and moves the current cell if its row was hidden.
 * Methods that set several widgets block their signals and run Apply once at the end. Captions,
 * count and note need the strings from Set_Texts and stay empty until it has run.
 */
#include "ui/grid/table_filter_bar.h"

#include <QHBoxLayout>

namespace qm::ui {
namespace {

constexpr int kSearchText = 3068;
constexpr int kAllRowsText = 3069;
constexpr int kShownText = 3076;
constexpr int kFilterClearedText = 3301;

QString Text_Of(const UiStrings& strings, int index) { return QString::fromStdString(strings[index]); }

}  // namespace

TableFilterBar::TableFilterBar(GridTable& grid, const dali::Table& table, std::vector<Choice> choices,
                               Listed_Rows listed, QWidget* parent)
    : QWidget(parent),
      Search(new QLineEdit),
      Quick(new QComboBox),
      Number(new QSpinBox),
      Shown(new QLabel),
      Note(new QLabel),
      grid_(grid),
      table_(table),
      choices_(std::move(choices)),
      listed_(std::move(listed)) {
  Search->setClearButtonEnabled(true);
  Search->setMinimumWidth(260);
  // Entry 0 stands for no quick filter and choice i sits at entry i + 1. The entries are made here
  // without text, so that Set_Texts can rename them without moving the selection.
  Quick->addItem(QString());
  for (size_t i = 0; i < choices_.size(); ++i) Quick->addItem(QString());
  Quick->setVisible(!choices_.empty());
  Number->setVisible(false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Search);
  layout->addWidget(Quick);
  layout->addWidget(Number);
  layout->addWidget(Shown);
  layout->addWidget(Note);
  layout->addStretch();
  // Connected after the list is filled, because the first item added changes the current index and
  // would already run the filter.
  connect(Search, &QLineEdit::textChanged, this, &TableFilterBar::Filter_Changed);
  connect(Search, &QLineEdit::returnPressed, this, &TableFilterBar::Go_To_First_Shown);
  connect(Quick, &QComboBox::currentIndexChanged, this, &TableFilterBar::Quick_Changed);
  connect(Number, &QSpinBox::valueChanged, this, &TableFilterBar::Filter_Changed);
}

void TableFilterBar::Set_Texts(const UiStrings& strings) {
  // Only the address is kept, so the strings must outlive the bar.
  strings_ = &strings;
  Search->setPlaceholderText(Text_Of(strings, kSearchText));
  Quick->setItemText(0, Text_Of(strings, kAllRowsText));
  for (size_t i = 0; i < choices_.size(); ++i) Quick->setItemText(static_cast<int>(i) + 1, Text_Of(strings, choices_[i].text));
  // Reads the current caption, so it has to follow the renaming above.
  Name_Number();
  Apply();
}

void TableFilterBar::Clear() {
  // Unblocked, each of the two resets would run the filter by itself. Quick_Changed does not run
  // either, which is why the number box is hidden by hand below.
  const QSignalBlocker search(Search);
  const QSignalBlocker quick(Quick);
  Search->clear();
  Quick->setCurrentIndex(0);
  Number->setVisible(false);
  Note->clear();
  Apply();
}

void TableFilterBar::Reveal_Row(int row) {
  // Rows count from 1 here and from 0 in the view. A row that is already visible leaves the filter
  // as it is.
  if (row < 1 || row > grid_.Row_Count() || !grid_.isRowHidden(row - 1)) return;
  Clear();
  // Set after Clear, which empties the note.
  if (strings_) Note->setText(QString::fromStdString(Fill_Numbers((*strings_)[kFilterClearedText], {row})));
}

void TableFilterBar::Filter_Changed() {
  Note->clear();
  Apply();
}

// Enter in the search box: on to the table, at the first row found.
void TableFilterBar::Go_To_First_Shown() {
  const std::vector<int> shown = grid_.Shown_Rows(1, grid_.Row_Count());
  if (shown.empty()) return;
  grid_.Set_Current(grid_.Current_Col(), shown.front());
  grid_.setFocus(Qt::OtherFocusReason);
}

dali::RowFilter TableFilterBar::Filter() const {
  dali::RowFilter filter;
  filter.text = Search->text().toStdString();
  if (const int index = Quick->currentIndex(); index > 0) {
    filter.quick = choices_[static_cast<size_t>(index - 1)].quick;
    filter.number = Number->value();
    // Asked anew each time a filter is built, so the list is as current as the last Apply.
    if (filter.quick == dali::QuickFilter::ListedRows) filter.listed = listed_();
  }
  return filter;
}

void TableFilterBar::Quick_Changed() {
  const int index = Quick->currentIndex();
  const int highest = index > 0 ? choices_[static_cast<size_t>(index - 1)].highest_number : 0;
  // A smaller range can pull the value down, say from 12 to 9, and the signal for that would run
  // the filter an extra time.
  const QSignalBlocker number(Number);
  Number->setRange(0, highest);
  Number->setVisible(highest > 0);
  Name_Number();
  Filter_Changed();
}

// The number box has no label of its own: a screen reader names it by its quick filter.
void TableFilterBar::Name_Number() {
  Number->setAccessibleName(Quick->currentIndex() > 0 ? Quick->currentText() : QString());
}

void TableFilterBar::Apply() {
  const dali::RowFilter filter = Filter();
  int shown = 0;
  for (int row = 1; row <= table_.Row_Count(); ++row) {
    const bool passes = dali::Row_Passes(table_, row, filter);
    grid_.setRowHidden(row - 1, !passes);
    shown += passes;
  }
  if (const int current = grid_.Current_Row(); grid_.isRowHidden(current - 1)) {
    const std::vector<int> rows = grid_.Shown_Rows(1, grid_.Row_Count());
    // With no row left to move to, the view gets no current cell rather than a hidden one.
    if (rows.empty()) {
      grid_.selectionModel()->clearCurrentIndex();
    } else {
      grid_.Set_Current(grid_.Current_Col(), rows.front());
    }
  }
  if (strings_) Shown->setText(QString::fromStdString(Fill_Numbers((*strings_)[kShownText], {shown, table_.Row_Count()})));
}

}  // namespace qm::ui
