/*
 * Drives a small on-screen grid with simulated keys, clicks and context-menu events, and checks
 * what it stores, shows and signals. The fixture builds a fresh grid for each test, bound to a
 * program state whose flags the tests flip afterwards, so the grid has to follow the flags as they
 * stand at the moment of the input. Rows are counted from 1 in the grid's own calls and from 0 in
 * model indexes, so grid row 3 is model row 2, while column numbers are the same in both. The
 * tables of cases run against one grid, so each pass first resets what the pass before it changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QToolTip>

#include <QContextMenuEvent>
#include <QSignalSpy>

#include "ui/grid/grid_table.h"
#include "ui/grid_test_support.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

using test::Click_Cell;
using test::Open_Editor;
using test::Pick_From_List;
using test::PickBy;
using test::Type_Into;

// The values are used directly as column indexes, and their order matters to the jump tests: kTick
// is column 1, where a wrapped jump lands, and kText is the last column, from which it wraps.
enum Col { kNumber = 0, kTick, kList, kListOrText, kText, kColCount };
constexpr int kRows = 4;

// A small grid with one column of each kind, shown so that mouse input reaches it.
class GridTest : public ::testing::Test {
 protected:
  // Five columns of 100 pixels fit in the width of 700, so no column has to be scrolled to. Events
  // are processed after showing so that the layout is done before a test asks for cell positions.
  GridTest() {
    grid.Set_Size(kColCount, kRows);
    grid.Set_Fixed_First_Column(true);
    grid.Set_Editor(kNumber, CellEditor::Read_Only);
    grid.Set_Editor(kTick, CellEditor::Check_Box);
    grid.Set_Editor(kList, CellEditor::List);
    grid.Set_Editor(kListOrText, CellEditor::List_Or_Text);
    grid.Set_Editor(kText, CellEditor::Text);
    grid.Set_List(kList, {"Device", "Sensor"});
    grid.Set_List(kListOrText, {"Short Press", "Vacant"});
    grid.Set_Header(kTick, "Enable");
    grid.Set_Hint(kTick, "Enable/Disable the DALI Rule");
    grid.Set_Background(kTick, QColor(255, 216, 176));
    for (int col = 0; col < kColCount; ++col) grid.Set_Width(col, 100);
    for (int row = 1; row <= kRows; ++row) grid.Set_Cell(kNumber, row, QString::number(row));
    grid.resize(700, 300);
    grid.show();
    QCoreApplication::processEvents();
  }

  // Enter on the table itself; true when the table consumed the key.
  bool Press_Enter() {
    // The event is built by hand because its accepted flag has to be read after delivery;
    // sendEvent returns only when the grid has handled it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &enter);
    return enter.isAccepted();
  }

  // Members are made in the order declared: the application has to exist before any widget, and
  // the state before the grid that is bound to it. Destruction runs the other way, so the grid
  // goes before its state.
  QApplication& application = test::Test_Application();
  ProgramState state;
  GridTable grid{state};
};

// One press of Enter: the cell it starts from, the cell that must be current afterwards, and
// whether the grid took the key. A case that leaves out hidden_row hides no row.
struct JumpCase {
  const char* name;
  bool jump_on;
  int hidden_col;  // -1: none
  int from_col, from_row, to_col, to_row;
  bool consumed;
  int hidden_row = 0;  // 0: none
};

TEST_F(GridTest, EnterMovesToTheNextCellOnlyWhenJumpingIsOn) {
  // For example, Enter in kText of row 1 finds no further column and wraps to kTick, not to the
  // row-number column 0. With row 2 hidden it lands in row 3 instead.
  const JumpCase cases[] = {
      {"next column", true, -1, kTick, 1, kList, 1, true},
      {"last column wraps to column 1 of the next row", true, -1, kText, 2, kTick, 3, true},
      {"last cell wraps to row 1", true, -1, kText, kRows, kTick, 1, true},
      {"hidden column is skipped", true, kListOrText, kList, 2, kText, 2, true},
      {"hidden last column wraps", true, kText, kListOrText, 1, kTick, 2, true},
      {"a hidden row is passed over", true, -1, kText, 1, kTick, 3, true, 2},
      {"a hidden first row is passed over on the wrap", true, -1, kText, kRows, kTick, 2, true, 1},
      {"row-number column stays but the key is consumed", true, -1, kNumber, 3, kNumber, 3, true},
      {"off: the key is left alone", false, -1, kTick, 1, kTick, 1, false},
      {"off: no wrap either", false, -1, kText, kRows, kText, kRows, false},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    state.EnableJumpFieldTables = c.jump_on;
    // Visibility is set for every column and row, not just the hidden one, so that nothing hidden
    // by the previous case stays hidden. Rows here are the view's, counted from 0, hence row - 1.
    for (int col = 0; col < kColCount; ++col) grid.setColumnHidden(col, col == c.hidden_col);
    for (int row = 1; row <= kRows; ++row) grid.setRowHidden(row - 1, row == c.hidden_row);
    grid.Set_Current(c.from_col, c.from_row);
    EXPECT_EQ(Press_Enter(), c.consumed);
    EXPECT_EQ(grid.Current_Col(), c.to_col);
    EXPECT_EQ(grid.Current_Row(), c.to_row);
  }
}

TEST_F(GridTest, EnterInAnOpenEditorStoresTheTextAndJumps) {
  for (const bool jump_on : {true, false}) {
    SCOPED_TRACE(jump_on ? "jump on" : "jump off");
    state.EnableJumpFieldTables = jump_on;
    // The two passes type different texts, so the second cannot succeed on the value left by the
    // first.
    const QString typed = jump_on ? "42" : "43";
    Type_Into(grid, kText, 1, typed);
    EXPECT_EQ(grid.Cell(kText, 1), typed);
    // kText is the last column, so the jump goes to kTick in row 2; with the setting off the
    // current cell stays where the text was typed.
    EXPECT_EQ(grid.Current_Col(), jump_on ? kTick : kText);
    EXPECT_EQ(grid.Current_Row(), jump_on ? 2 : 1);
  }
}

// on_edge matters only together with on_header: it picks the right border of the header section
// instead of its middle.
struct AutoSizeCase {
  const char* name;
  bool setting_on;
  bool on_header, on_edge;
  bool resized;
};

TEST_F(GridTest, DoubleClickOnTheHeaderFitsTheColumnOnlyWithTheSetting) {
  const AutoSizeCase cases[] = {
      {"header cell, setting on", true, true, false, true},    {"header edge, setting on", true, true, true, true},
      {"header cell, setting off", false, true, false, false}, {"header edge, setting off", false, true, true, false},
      {"data cell, setting on", true, false, false, false},
  };
  // Sixty wide letters need far more than the 100 pixels each case starts with, so a fitted column
  // cannot be mistaken for an untouched one.
  grid.Set_Cell(kText, 2, QString(60, 'W'));
  for (const AutoSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    state.DoubleClickAutoSize = c.setting_on;
    // Undoes the fit of an earlier case, without which the cases that expect no resize would fail.
    grid.Set_Width(kText, 100);
    if (c.on_header) {
      test::Double_Click_Header(grid, kText, c.on_edge);
    } else {
      const QPoint cell = test::Cell_Centre(grid, kText, 3);
      QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
      QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    }
    if (c.resized) {
      EXPECT_GT(grid.columnWidth(kText), grid.fontMetrics().horizontalAdvance(QString(60, 'W')));
    } else {
      EXPECT_EQ(grid.columnWidth(kText), 100);
    }
  }
}

TEST_F(GridTest, PickingFromTheListIsToldApartFromTypedText) {
  // The spy counts over the whole test: one pick by keyboard, one by mouse, and still two after
  // all the typing that follows.
  QSignalSpy picked(&grid, &GridTable::Item_Picked);

  Pick_From_List(grid, kListOrText, 2, "Vacant", PickBy::Keyboard);
  EXPECT_EQ(grid.Cell(kListOrText, 2), "Vacant");
  ASSERT_EQ(picked.count(), 1);
  // The signal carries the column, the row counted from 1, and the text picked.
  EXPECT_EQ(picked.at(0), (QVariantList{kListOrText, 2, "Vacant"}));

  Pick_From_List(grid, kList, 3, "Sensor", PickBy::Mouse);
  EXPECT_EQ(grid.Cell(kList, 3), "Sensor");
  ASSERT_EQ(picked.count(), 2);
  EXPECT_EQ(picked.at(1), (QVariantList{kList, 3, "Sensor"}));

  // Typed text is stored as typed, also when it equals an entry of the list.
  for (const QString& typed : {QString("2,5"), QString("Short Press")}) {
    Type_Into(grid, kListOrText, 1, typed);
    EXPECT_EQ(grid.Cell(kListOrText, 1), typed);
  }
  // Typing "Short Press" sent no signal although the list holds it: how the text got in decides,
  // not its value.
  EXPECT_EQ(picked.count(), 2);

  // Leaving the cell keeps typed text too.
  auto* combo = qobject_cast<QComboBox*>(Open_Editor(grid, kListOrText, 4));
  ASSERT_NE(combo, nullptr);
  // No Enter follows the typing, so the click on another cell is what ends the edit and has to
  // store the text.
  QTest::keyClicks(combo->lineEdit(), "7.5");
  Click_Cell(grid, kText, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.Cell(kListOrText, 4), "7.5");
  EXPECT_EQ(picked.count(), 2);
}

TEST_F(GridTest, AListCellKeepsATextThatIsNotInItsListUntilAnEntryIsChosen) {
  // The column's list holds only "Device" and "Sensor". Opening and leaving the editor without a
  // choice must not replace the stored text with one of them.
  grid.Set_Cell(kList, 1, "Old text");
  ASSERT_NE(Open_Editor(grid, kList, 1), nullptr);
  Click_Cell(grid, kText, 4);  // leaves the editor
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.Cell(kList, 1), "Old text");
}

TEST_F(GridTest, CheckBoxCellsToggleOnAClickAnywhereInTheCellAndOnSpace) {
  const QModelIndex index = grid.Model().index(0, kTick);
  // A point three pixels inside the corner, well away from the centre, shows that the whole cell
  // reacts and not just the box.
  const QPoint near_left = grid.visualRect(index).topLeft() + QPoint(3, 3);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, near_left);
  EXPECT_TRUE(grid.Checked(kTick, 1));
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, near_left);
  EXPECT_TRUE(grid.Checked(kTick, 1)) << "a double-click is two clicks: twice toggled";
  // The cell is still ticked here, so one press of Space has to clear it.
  grid.Set_Current(kTick, 1);
  QTest::keyClick(&grid, Qt::Key_Space);
  EXPECT_FALSE(grid.Checked(kTick, 1));
  EXPECT_FALSE(index.data(Qt::DisplayRole).isValid()) << "a check-box cell shows no text";

  // Only this cell is locked; the one above it in the same column has just been toggled, so the
  // refusal comes from the lock and not from the column.
  grid.Model().Set_Read_Only(kTick, 2, true);
  Click_Cell(grid, kTick, 2);
  EXPECT_FALSE(grid.Checked(kTick, 2));
}

TEST_F(GridTest, HintsShowOverHeaderCellsOnly) {
  const GridModel& model = grid.Model();
  EXPECT_EQ(model.headerData(kTick, Qt::Horizontal, Qt::ToolTipRole).toString(), "Enable/Disable the DALI Rule");
  EXPECT_EQ(model.headerData(kTick, Qt::Horizontal, Qt::DisplayRole).toString(), "Enable");
  // A column without a hint gives an invalid value, not an empty string, and the cells under a
  // hinted header give no tooltip either.
  EXPECT_FALSE(model.headerData(kText, Qt::Horizontal, Qt::ToolTipRole).isValid());
  EXPECT_FALSE(model.index(0, kTick).data(Qt::ToolTipRole).isValid());
}

// A text cut short to fit its narrow column shows whole as the cell's tooltip; a text
// that fits shows none (asked first: a tooltip shown hides only after a delay).
TEST_F(GridTest, ACutShortTextShowsWholeOverItsCell) {
  // Sixty pixels are too few for the long text but enough for "1", so one column shows both
  // outcomes.
  grid.Set_Width(kText, 60);
  grid.Model().Set_Cell(kText, 1, "1 - Toggle the lamps of the whole floor");
  grid.Model().Set_Cell(kText, 2, "1");
  for (const auto& [row, tip] :
       {std::pair{2, QString()}, std::pair{1, QString("1 - Toggle the lamps of the whole floor")}}) {
    QToolTip::hideText();
    const QRect cell = grid.visualRect(grid.Model().index(row - 1, kText));
    // The view takes tooltip requests on its viewport, so the position is given in viewport
    // coordinates, along with the same point on the screen.
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), tip) << row;
  }
  // The tooltip belongs to the whole application, so it is hidden here rather than left for the
  // next test.
  QToolTip::hideText();
}

TEST_F(GridTest, ColoursFollowTheColumnAndTheRowNumbersLookLikeTheHeader) {
  EXPECT_EQ(grid.Model().index(2, kTick).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 216, 176));
  EXPECT_EQ(grid.Model().index(2, kText).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  EXPECT_EQ(grid.Model().index(2, kNumber).data(Qt::BackgroundRole).value<QColor>(),
            QGuiApplication::palette().button().color());
  EXPECT_FALSE(grid.Model().flags(grid.Model().index(2, kNumber)) & Qt::ItemIsEditable);
  // Grid row 3 is the cell of model row 2 checked above: it is not editable, and the edit key
  // opens nothing.
  EXPECT_EQ(Open_Editor(grid, kNumber, 3), nullptr);
}

TEST_F(GridTest, ARightClickOnAHeaderCellOpensItsMenu) {
  // The actions add 1 and 10, so the total tells which ran and how often: 10 means the second one,
  // once.
  int runs = 0;
  grid.Add_Header_Menu_Item(kList, "Select All", [&] { ++runs; });
  grid.Add_Header_Menu_Item(kList, "Clear All", [&] { runs += 10; });
  EXPECT_EQ(grid.Header_Menu(kText), nullptr);
  QMenu* menu = grid.Header_Menu(kList);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Select All");
  EXPECT_EQ(menu->actions()[1]->text(), "Clear All");

  QHeaderView* header = grid.horizontalHeader();
  const QPoint on_list(header->sectionViewportPosition(kList) + 10, header->height() / 2);
  QContextMenuEvent right_click(QContextMenuEvent::Mouse, on_list, header->viewport()->mapToGlobal(on_list));
  QCoreApplication::sendEvent(header->viewport(), &right_click);
  // This line is reached with the menu still open, so the grid has to pop it up without waiting
  // for a choice; a menu that blocked until closed would hang the test in the call above.
  EXPECT_TRUE(menu->isVisible());
  menu->actions()[1]->trigger();
  menu->hide();
  EXPECT_EQ(runs, 10);
}

TEST_F(GridTest, AClickOnTheRowNumberSelectsTheWholeRow) {
  Click_Cell(grid, kNumber, 3);
  const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
  // The row-number cell is part of the selection, so all five columns count.
  EXPECT_EQ(selected.size(), kColCount);
  for (const QModelIndex& index : selected) EXPECT_EQ(index.row(), 2);
  EXPECT_EQ(grid.Current_Row(), 3);

  Click_Cell(grid, kText, 2);
  EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(GridTest, AFillBetweenBeginAndEndUpdateRepaintsOnce) {
  // Attached after the fixture has filled the row numbers, so only the changes made below are
  // counted.
  QSignalSpy changed(&grid.Model(), &QAbstractItemModel::dataChanged);
  grid.Begin_Update();
  for (int row = 1; row <= kRows; ++row) grid.Set_Cell(kText, row, QString::number(row * 10));
  grid.End_Update();
  EXPECT_EQ(changed.count(), 1);
  // Four writes gave one signal; the last value, 4 * 10, shows that merging the signals lost no
  // write.
  EXPECT_EQ(grid.Cell(kText, 4), "40");
}

}  // namespace
}  // namespace qm::ui
