#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "ui/grid/grid_table.h"

namespace qm::test {

// Drives a grid the way a user does: open an editor, type, pick from a list.

inline QPoint Cell_Centre(ui::GridTable& grid, int col, int row) {
  const QModelIndex index = grid.Model().index(row - 1, col);
  grid.scrollTo(index);
  return grid.visualRect(index).center();
}

inline void Click_Cell(ui::GridTable& grid, int col, int row) {
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, Cell_Centre(grid, col, row));
}

// Opens the editor of a cell with the edit key F2; nullptr when the cell has none.
inline QWidget* Open_Editor(ui::GridTable& grid, int col, int row) {
  Cell_Centre(grid, col, row);
  grid.Set_Current(col, row);
  QTest::keyClick(&grid, Qt::Key_F2);
  QCoreApplication::processEvents();
  return grid.indexWidget(grid.Model().index(row - 1, col));
}

// Types `text` into the cell's editor and ends with Enter.
inline void Type_Into(ui::GridTable& grid, int col, int row, const QString& text) {
  QWidget* editor = Open_Editor(grid, col, row);
  ASSERT_NE(editor, nullptr) << "no editor in column " << col << " row " << row;
  QWidget* target = editor;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->hidePopup();
    ASSERT_NE(combo->lineEdit(), nullptr) << "column " << col << " accepts no typed text";
    target = combo->lineEdit();
  }
  if (auto* line = qobject_cast<QLineEdit*>(target)) line->selectAll();
  QTest::keyClicks(target, text);
  QTest::keyClick(target, Qt::Key_Return);
  QCoreApplication::processEvents();
}

// Chooses `text` from the open list of the cell, with the keyboard or the mouse.
enum class PickBy { Keyboard, Mouse };
inline void Pick_From_List(ui::GridTable& grid, int col, int row, const QString& text, PickBy by = PickBy::Keyboard) {
  auto* combo = qobject_cast<QComboBox*>(Open_Editor(grid, col, row));
  ASSERT_NE(combo, nullptr) << "no list in column " << col << " row " << row;
  if (!combo->view()->isVisible()) combo->showPopup();
  const int item = combo->findText(text);
  ASSERT_GE(item, 0) << text.toStdString() << " is not in the list of column " << col;
  const QModelIndex entry = combo->model()->index(item, 0);
  combo->view()->setCurrentIndex(entry);
  if (by == PickBy::Keyboard) {
    QTest::keyClick(combo->view(), Qt::Key_Return);
  } else {
    combo->view()->scrollTo(entry);
    QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      combo->view()->visualRect(entry).center());
  }
  QCoreApplication::processEvents();
}

inline void Double_Click_Header(ui::GridTable& grid, int col, bool on_edge) {
  QHeaderView* header = grid.horizontalHeader();
  const int left = header->sectionViewportPosition(col);
  const int x = on_edge ? left + header->sectionSize(col) - 1 : left + header->sectionSize(col) / 2;
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

}  // namespace qm::test
