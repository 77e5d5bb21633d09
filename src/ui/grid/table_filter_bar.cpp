#include "ui/grid/table_filter_bar.h"

#include <QHBoxLayout>

namespace qm::ui {
namespace {

constexpr int kSearchText = 3068;
constexpr int kAllRowsText = 3069;
constexpr int kShownText = 3076;

QString Text_Of(const UiStrings& strings, int index) { return QString::fromStdString(strings[index]); }

}  // namespace

TableFilterBar::TableFilterBar(GridTable& grid, const dali::Table& table, std::vector<Choice> choices,
                               Listed_Rows listed, QWidget* parent)
    : QWidget(parent),
      Search(new QLineEdit),
      Quick(new QComboBox),
      Number(new QSpinBox),
      Shown(new QLabel),
      grid_(grid),
      table_(table),
      choices_(std::move(choices)),
      listed_(std::move(listed)) {
  Search->setClearButtonEnabled(true);
  Search->setMinimumWidth(260);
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
  layout->addStretch();
  connect(Search, &QLineEdit::textChanged, this, &TableFilterBar::Apply);
  connect(Quick, &QComboBox::currentIndexChanged, this, &TableFilterBar::Quick_Changed);
  connect(Number, &QSpinBox::valueChanged, this, &TableFilterBar::Apply);
}

void TableFilterBar::Set_Texts(const UiStrings& strings) {
  strings_ = &strings;
  Search->setPlaceholderText(Text_Of(strings, kSearchText));
  Quick->setItemText(0, Text_Of(strings, kAllRowsText));
  for (size_t i = 0; i < choices_.size(); ++i) Quick->setItemText(static_cast<int>(i) + 1, Text_Of(strings, choices_[i].text));
  Apply();
}

void TableFilterBar::Clear() {
  const QSignalBlocker search(Search);
  const QSignalBlocker quick(Quick);
  Search->clear();
  Quick->setCurrentIndex(0);
  Number->setVisible(false);
  Apply();
}

dali::RowFilter TableFilterBar::Filter() const {
  dali::RowFilter filter;
  filter.text = Search->text().toStdString();
  if (const int index = Quick->currentIndex(); index > 0) {
    filter.quick = choices_[static_cast<size_t>(index - 1)].quick;
    filter.number = Number->value();
    if (filter.quick == dali::QuickFilter::ListedRows) filter.listed = listed_();
  }
  return filter;
}

void TableFilterBar::Quick_Changed() {
  const int index = Quick->currentIndex();
  const int highest = index > 0 ? choices_[static_cast<size_t>(index - 1)].highest_number : 0;
  const QSignalBlocker number(Number);
  Number->setRange(0, highest);
  Number->setVisible(highest > 0);
  Apply();
}

void TableFilterBar::Apply() {
  const dali::RowFilter filter = Filter();
  int shown = 0;
  for (int row = 1; row <= table_.Row_Count(); ++row) {
    const bool passes = dali::Row_Passes(table_, row, filter);
    grid_.setRowHidden(row - 1, !passes);
    shown += passes;
  }
  if (strings_) Shown->setText(QString::fromStdString(Fill_Numbers((*strings_)[kShownText], {shown, table_.Row_Count()})));
}

}  // namespace qm::ui
