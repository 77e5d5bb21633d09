/*
 * Builds a read-only list whose rows show their severity by the colour of the first cell.
 * Set_Headers fixes the column count that Fit_Columns later walks, so headers and rows go in
 * before the fitting.
 */
#include "ui/problem_list.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>

#include "ui/contrast.h"

namespace qm::ui {

ProblemList::ProblemList(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(true);
}

void ProblemList::Set_Headers(const QString& severity_header, const QStringList& headers) {
  QStringList all{severity_header};
  all.append(headers);
  setColumnCount(static_cast<int>(all.size()));
  setHeaderLabels(all);
}

QTreeWidgetItem* ProblemList::Add_Problem(Severity severity, const QString& severity_word, const QStringList& cells) {
  QStringList texts{severity_word};
  texts.append(cells);
  auto* item = new QTreeWidgetItem(this, texts);
  // Red and dark yellow on a light list; lighter shades of them on a dark one.
  const QColor colour = severity == Severity::Error ? QColor(176, 0, 0) : QColor(150, 110, 0);
  // The shade is worked out against the base colour the palette has now, so rows already added
  // keep theirs if the palette changes later.
  item->setForeground(0, QBrush(Readable_On(colour, palette().color(QPalette::Base))));
  return item;
}

void ProblemList::Fit_Columns() {
  // Stops before the last column, which stretches: of 3 columns, 0 and 1 are fitted.
  for (int column = 0; column + 1 < columnCount(); ++column) resizeColumnToContents(column);
}

}  // namespace qm::ui
