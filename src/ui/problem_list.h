#pragma once

#include <QStringList>
#include <QTreeWidget>

#include "core/base/severity.h"

namespace qm::ui {

// A list of the problems a check found, one row each, errors in red and warnings in
// dark yellow (shades of them that stand out on the list's ground in any palette); the
// DALI Access window's problems panel and the question before Step 4.
class ProblemList final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ProblemList(QWidget* parent = nullptr);

  // The first column names the severity; `headers` are those of the columns after it.
  void Set_Headers(const QString& severity_header, const QStringList& headers);

  // A row: the severity's word, then `cells`.
  QTreeWidgetItem* Add_Problem(Severity severity, const QString& severity_word, const QStringList& cells);

  // Fits the columns to their contents, the last one taking the rest.
  void Fit_Columns();
};

}  // namespace qm::ui
