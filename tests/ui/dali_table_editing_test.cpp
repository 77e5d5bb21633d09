/*
 * Drives the DALI access window through its buttons, shortcuts, synthetic keys, clipboard and CSV
 * files, and checks what ends up in the tables, the undo history, the message boxes and the saved
 * files. The fixture writes known tables to the project's files and opens a window over them, so a
 * test can name the starting value of a cell. Questions are answered from a queue, which has to be
 * filled before the click that asks. Cells are addressed as column, then row counted from 1, while
 * the Qt model and the hidden-row calls count rows from 0, hence the "- 1" in several places.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include "core/app/projects.h"
#include "core/dali/dali_files.h"
#include "core/dali/dali_test_support.h"
#include "core/i18n/language_file.h"
#include "core/vocabulary/dali_vocabulary.h"
#include "support/file_bytes.h"
#include "support/ui_context.h"
#include "ui/dali_access_window.h"
#include "ui/grid_test_support.h"
#include "ui/message_box_test_support.h"
#include "ui/qt_message_boxes.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace dl = qm::dali;

// A project "Hall" whose DALI files hold three valid function rules and twelve valid
// rules, and the window over it.
class DaliTableEditingTest : public ::testing::Test {
 protected:
  // The order of the steps counts: the string table is filled before device names are taken from
  // it, and both files are on disk before the window is built over them.
  DaliTableEditingTest() {
    test::Test_Application();
    Init_Lang_Table(ui.state.Strings);
    std::filesystem::create_directories(ui.state.ProjectsDir);
    EXPECT_FALSE(Create_Project(ui.state, "Hall").has_value());
    dl::DaliTables tables;
    dl::Apply_Device_Names(tables.devices, ui.state.Strings);
    // The reset comes before the valid rows are set, since it would otherwise wipe them; rows that
    // are not set below keep their reset state.
    for (dl::DaliPage page : {dl::DaliPage::Devices, dl::DaliPage::Rules, dl::DaliPage::Functions}) {
      dl::Reset_Rows(page, dl::Table_Of(tables, page));
    }
    for (int row = 1; row <= 3; ++row) dl::test::Set_Function_Row(tables.functions, row, dl::test::kValidFunction);
    // Together with rule 5 below, this gives function 3 two references, one from each table. The
    // renumbering and quick filter tests depend on both.
    tables.functions.Set_Text(1, dl::kFunNextFunction, "3");
    for (int row = 1; row <= 12; ++row) dl::test::Set_Rule_Row(tables.rules, row, true, dl::test::kValidRule);
    tables.rules.Set_Text(5, dl::kRuleFunction, "3 - m");
    EXPECT_TRUE(dl::Write_Device_File(tables.devices, ui.state.DaliAccessFile));
    EXPECT_TRUE(dl::Write_Dali2_File(tables.functions, tables.rules, ui.state.Dali2AccessFile));
    window = std::make_unique<TFDALI_Access>(ui.context);
    window->show();
    QCoreApplication::processEvents();
  }

  // The row, export and import buttons work on the table of the page shown, so a test turns to its
  // page before it uses them.
  void Show_Page(QWidget* page) {
    window->PC_DALI->setCurrentWidget(page);
    QCoreApplication::processEvents();
  }
  // Joins both files into one string, so a single comparison notices a changed byte in either.
  std::string Saved_Files() const {
    return test::Read_File(ui.state.DaliAccessFile) + test::Read_File(ui.state.Dali2AccessFile);
  }
  // One stack serves all the tables of the window: a step made on one page can be undone while
  // another page is shown.
  QUndoStack& History() { return window->Editing()->History(); }
  // The action with this shortcut, of the window or of its tables.
  QAction* Action(const QKeySequence& keys) {
    // The window's actions come before those of the rule table, and the first match wins. An
    // action with several shortcuts is found by each of them. Tests on the functions page look up
    // their keys here too, and the action found then works on ACG.
    for (QAction* action : window->actions() + window->ASG->actions()) {
      if (action->shortcuts().contains(keys)) return action;
    }
    return nullptr;
  }
  // Triggers the action directly instead of sending a key event, so neither focus nor an active
  // window is needed. A missing action ends only this helper, not the calling test, because ASSERT
  // returns from the function it stands in.
  void Press(const QKeySequence& keys) {
    QAction* action = Action(keys);
    ASSERT_NE(action, nullptr) << keys.toString().toStdString();
    action->trigger();
    QCoreApplication::processEvents();
  }

  // Declared before the window, so it is destroyed after it: the window is built on this context
  // and must not outlive it.
  test::UiTestContext ui;
  std::unique_ptr<TFDALI_Access> window;
};

TEST_F(DaliTableEditingTest, ATickedBoxAndATypedCellAreOneStepEach) {
  test::Click_Cell(*window->ACG_DALI_Device, dl::kDevEnable, 3);
  ASSERT_TRUE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 3));
  Show_Page(window->TS_Set_Access);
  test::Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "typed");
  EXPECT_EQ(History().count(), 2);
  // The history runs backwards across pages: the typed rule cell is the newest step and goes
  // first, while the tick on the device page stays until the second undo.
  Press(QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 1), "m");
  EXPECT_TRUE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 3));
  Press(QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_FALSE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 3));
  // Two steps were made and two undone, so nothing is left to take back.
  EXPECT_FALSE(window->Btn_Undo->isEnabled());
}

TEST_F(DaliTableEditingTest, ABlockIsPastedInOneStepAndUndoneInOne) {
  const std::string before = Saved_Files();
  Show_Page(window->TS_Set_Access);
  QString block;
  // Ten lines of three cells, from "0, 2, pasted 0" to "90, 2, pasted 90"; arg() replaces both %1
  // markers of a line. Pasted from row 2 on, the last line lands in row 11.
  for (int row = 0; row < 10; ++row) block += QString("%1\t2\tpasted %1\r\n").arg(row * 10);
  QGuiApplication::clipboard()->setText(block);
  window->ASG->Set_Current(dl::kRulePosition, 2);
  Press(QKeySequence::Paste);

  EXPECT_EQ(History().count(), 1);
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 11), "pasted 90");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleNumBytes, 2), "2");
  EXPECT_TRUE(ui.boxes.shown.empty());

  Press(QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 11), "m");
  // With the paste undone, OK has to write the same bytes that the fixture wrote, so undo must
  // restore the stored form of the cells and not just their look.
  window->Btn_OK->click();
  EXPECT_TRUE(ui.boxes.shown.empty()) << ui.boxes.Last_Text();
  EXPECT_EQ(Saved_Files(), before);
}

// The keys themselves: the cell actions follow the focus, undo works from anywhere.
TEST_F(DaliTableEditingTest, TheKeysReachTheTableThatHasTheFocus) {
  // Real key events are sent here instead of Press(), and Qt matches shortcuts against the active
  // window, so the test waits until the window is active.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Show_Page(window->TS_Functions);
  QGuiApplication::clipboard()->setText("keyed\r\n");
  window->ACG->setFocus();
  window->ACG->Set_Current(dl::kFunMnemonic, 2);
  QTest::keyClick(window->ACG, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 2), "keyed");

  // Index 2 is the filter bar of the function table, index 1 that of the rule table.
  TableFilterBar& bar = *window->Filter_Bars[2];
  bar.Search->setFocus();
  // Ctrl+D fills down in a table; with the focus in the search box it must not reach the cells, so
  // the history still holds just the paste.
  QTest::keyClick(bar.Search, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(History().count(), 1);
  // A search box keeps Ctrl+Z for its own text; elsewhere it undoes the last step.
  window->PC_DALI->setFocus();
  QTest::keyClick(window->PC_DALI, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 2), "m");
}

TEST_F(DaliTableEditingTest, ABlockPastTheTableIsRefusedAndRefusedCellsAreListed) {
  Show_Page(window->TS_Functions);
  // Two columns pasted at Mnemonic, the last column of the function table, leave no place for the
  // second. The block is refused whole: even "a", which would fit, is not written.
  QGuiApplication::clipboard()->setText("a\tb\r\nc\td\r\n");
  window->ACG->Set_Current(dl::kFunMnemonic, 1);
  Press(QKeySequence::Paste);
  EXPECT_EQ(ui.boxes.Last_Text(), "The block does not fit: it runs past the table's last row or column.");
  EXPECT_EQ(History().count(), 0);
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 1), "m");

  // This block fits, so its cells are judged one by one. "toggle" is taken and stored in the
  // list's own spelling, "Toggle"; the unknown condition is refused and its cell keeps the old
  // text.
  QGuiApplication::clipboard()->setText("toggle\tno such condition\r\n");
  window->ACG->Set_Current(dl::kFunFunction, 2);
  Press(QKeySequence::Paste);
  EXPECT_EQ(ui.boxes.Last_Text(), "These cells were left unchanged:\nRow 2: Condition");
  EXPECT_EQ(window->ACG->Cell(dl::kFunFunction, 2), "Toggle");
  EXPECT_EQ(window->ACG->Cell(dl::kFunCondition, 2), "No Condition");
}

// A control character pasted as a block (Ctrl+V on the table) or into a cell's editor
// (Ctrl+V in it, then Enter) is refused with the real error box naming the cell; the
// cell stays as it was and nothing enters the history.
TEST_F(DaliTableEditingTest, ACharacterTheFilesCannotHoldIsRefusedWherePastedOrTyped) {
  // The fixture's window goes first, so the one built below is alone. It gets the same context
  // parts except for the message boxes, which are real here and have to be answered by the test.
  window.reset();
  QtMessageBoxes boxes;
  AppContext context{ui.state, boxes, ui.browser, ui.http, ui.echo, ui.launcher, ui.clock};
  TFDALI_Access real(context);
  real.show();
  real.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&real));
  real.PC_DALI->setCurrentWidget(real.TS_Set_Access);
  GridTable& asg = *real.ASG;
  // Runs an action and returns the text of the message box it opened, or an empty string if none
  // came. The answer is set up before the action, because a modal box blocks inside it until the
  // box is closed with Enter.
  const auto box_after = [](const std::function<void()>& act) {
    QString shown;
    test::WhenModal answer([&](QWidget& box) {
      if (auto* message = qobject_cast<QMessageBox*>(&box)) shown = message->text();
      QTest::keyClick(box.focusWidget(), Qt::Key_Return);
    });
    act();
    // Leaves time for a box that opens only after the action has returned, while the answer object
    // is still alive to close it.
    QTest::qWait(50);
    return shown.toStdString();
  };
  const std::string refused =
      "These cells were left unchanged:\nRow 2: Mnemonic: the text holds U+0007, a character that the project files "
      "cannot hold";

  // \a is U+0007, the character under test; \r\n just ends the pasted line.
  QGuiApplication::clipboard()->setText("bell\a\r\n");
  asg.setFocus();
  asg.Set_Current(dl::kRuleMnemonic, 2);
  EXPECT_EQ(box_after([&] { QTest::keyClick(&asg, Qt::Key_V, Qt::ControlModifier); }), refused);
  EXPECT_EQ(asg.Cell(dl::kRuleMnemonic, 2), "m");

  // The editor's own paste, then Enter.
  const auto paste_into_editor = [&](const QString& text) {
    // No line end this time, as the text goes into a line edit. Ctrl+A selects the old text so
    // that the paste replaces it.
    QGuiApplication::clipboard()->setText(text);
    auto* editor = qobject_cast<QLineEdit*>(test::Open_Editor(asg, dl::kRuleMnemonic, 2));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // The editor itself accepts the character. The refusal comes when Enter commits the text to
    // the table, so this check makes sure that the commit is what gets tested.
    ASSERT_EQ(editor->text(), text);
    QTest::keyClick(editor, Qt::Key_Return);
  };
  EXPECT_EQ(box_after([&] { paste_into_editor("bell\a"); }), refused);
  EXPECT_EQ(asg.Cell(dl::kRuleMnemonic, 2), "m");
  EXPECT_EQ(real.Editing()->History().count(), 0);
  // Its neighbours are held: a tab, DEL, U+FFFD, an emoji.
  const QString held = QString::fromUtf8("\t\x7F\xEF\xBF\xBD\xF0\x9F\x92\xA1");
  // No box may appear, and the cell must hold the four characters unaltered.
  EXPECT_EQ(box_after([&] { paste_into_editor(held); }), "");
  EXPECT_EQ(asg.Cell(dl::kRuleMnemonic, 2), held);
  real.Btn_CancelClick();
}

TEST_F(DaliTableEditingTest, ACopiedBlockGoesOutAsTabSeparatedTextAndCsv) {
  Show_Page(window->TS_Functions);
  // Model rows 0 and 1 are table rows 1 and 2. The three columns run from Brightness over Next
  // Function to Mnemonic.
  window->ACG->selectionModel()->select(
      QItemSelection(window->ACG->Model().index(0, dl::kFunBrightness), window->ACG->Model().index(1, dl::kFunMnemonic)),
      QItemSelectionModel::ClearAndSelect);
  Press(QKeySequence::Copy);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The 3 in the first line is the Next Function that the fixture gave function 1; function 2 has
  // 0. The same cells are offered in both formats, each line ending in \r\n.
  EXPECT_EQ(data->text(), "100\t3\tm\r\n100\t0\tm\r\n");
  EXPECT_EQ(data->data("text/csv"), "100,3,m\r\n100,0,m\r\n");
}

TEST_F(DaliTableEditingTest, UndoAndRedoAcrossARowDelete) {
  Show_Page(window->TS_Set_Access);
  window->ASG->Set_Current(dl::kRuleMnemonic, 3);
  test::Type_Into(*window->ASG, dl::kRuleMnemonic, 3, "third");
  // Queued before the click, because the delete asks for confirmation while the click is still
  // being handled.
  ui.boxes.answers.push_back(true);
  // The current cell decides which row is deleted. Without row 2, "third" moves from row 3 to row
  // 2 and the call of function 3 from rule 5 to rule 4.
  window->ASG->Set_Current(dl::kRuleDevSen, 2);
  window->Btn_DelRow->click();
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 2), "third");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleFunction, 4), "3 - m");
  EXPECT_EQ(History().count(), 2);

  History().undo();
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 3), "third");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleFunction, 5), "3 - m");
  // The delete moved the last valid rule up to row 11, so a ticked row 12 shows that undo restored
  // the end of the table too.
  EXPECT_TRUE(window->ASG->Checked(dl::kRuleEnable, 12));
  History().undo();
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 3), "m");
  // Both redo shortcuts are covered: Ctrl+Y brings back the typed text, then Ctrl+Shift+Z the row
  // delete.
  Press(QKeySequence(Qt::CTRL | Qt::Key_Y));
  Press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 2), "third");
  // After the delete is redone there are eleven valid rules, so row 12 is empty again.
  EXPECT_EQ(window->ASG->Cell(dl::kRuleDevSen, 12), "");
}

// Function 3 (named by rule 5 and by function 1's Next Function) moves up when
// function row 2 is deleted, and its references with it: one step across both tables.
TEST_F(DaliTableEditingTest, UndoAndRedoAcrossAFunctionRowDeleteThatRenumberedReferences) {
  Show_Page(window->TS_Functions);
  // Gives function 3 a mnemonic of its own, so the test can tell which row moved. This edit is a
  // step in the history as well.
  window->ACG->Set_Cell(dl::kFunMnemonic, 3, "third");
  window->ACG->Set_Current(dl::kFunFunction, 2);
  ui.boxes.answers.push_back(true);
  window->Btn_DelRow->click();
  // Reads just the function number out of the rule's text, 3 for "3 - m", so the checks do not
  // depend on the mnemonic that follows it.
  const auto function_of_rule_5 = [&] {
    return dl::Function_Rule_Number(window->ASG->Cell(dl::kRuleFunction, 5).toStdString());
  };
  ASSERT_EQ(window->ACG->Cell(dl::kFunMnemonic, 2), "third");
  EXPECT_EQ(function_of_rule_5(), 2);
  EXPECT_EQ(window->ACG->Cell(dl::kFunNextFunction, 1), "2");
  // One step for the mnemonic and one for the delete. The new numbers in the rule table and in
  // Next Function add no steps of their own, so a single undo brings all of it back.
  EXPECT_EQ(History().count(), 2);

  History().undo();
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 3), "third");
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 2), "m");
  EXPECT_EQ(function_of_rule_5(), 3);
  EXPECT_EQ(window->ACG->Cell(dl::kFunNextFunction, 1), "3");
  History().redo();
  EXPECT_EQ(function_of_rule_5(), 2);
  EXPECT_EQ(window->ACG->Cell(dl::kFunNextFunction, 1), "2");
}

TEST_F(DaliTableEditingTest, PickingAnEventAndTheConditionItSetsAreOneStep) {
  Show_Page(window->TS_Functions);
  // Choosing "Vacant" also changes the condition beside it. Undoing one without the other would
  // leave a pair the user never set, so both go back together.
  test::Pick_From_List(*window->ACG, dl::kFunValue, 2, "Vacant");
  EXPECT_EQ(window->ACG->Cell(dl::kFunCondition, 2), "NAND Logic with Value");
  EXPECT_EQ(History().count(), 1);
  History().undo();
  EXPECT_EQ(window->ACG->Cell(dl::kFunValue, 2), "5");
  EXPECT_EQ(window->ACG->Cell(dl::kFunCondition, 2), "No Condition");
}

TEST_F(DaliTableEditingTest, FillDownAndFillSeries) {
  Show_Page(window->TS_Set_Access);
  // The current cell is set before the selection, as moving it afterwards could change the
  // selected block. First and last are table rows, one more than the model's.
  const auto select = [&](int col, int first, int last) {
    window->ASG->Set_Current(col, first);
    window->ASG->selectionModel()->select(
        QItemSelection(window->ASG->Model().index(first - 1, col), window->ASG->Model().index(last - 1, col)),
        QItemSelectionModel::ClearAndSelect);
  };
  select(dl::kRuleFunction, 1, 3);
  // The first selected cell is the source of the fill. As a series, "1 - m" counts up to function
  // 2 in row 2 and function 3 in row 3.
  window->ASG->Set_Cell(dl::kRuleFunction, 1, "1 - m");
  Press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  EXPECT_EQ(window->ASG->Cell(dl::kRuleFunction, 3), "3 - m");
  select(dl::kRuleMnemonic, 4, 6);
  window->ASG->Set_Cell(dl::kRuleMnemonic, 4, "hall");
  Press(QKeySequence(Qt::CTRL | Qt::Key_D));
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 6), "hall");
  // Takes back the fill alone: the "hall" set in row 4 beforehand was a separate step and stays.
  History().undo();
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 6), "m");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 4), "hall");
}

TEST_F(DaliTableEditingTest, TheHistoryLastsForOneOpening) {
  window->Btn_SelectAll->click();
  EXPECT_TRUE(window->Btn_Undo->isEnabled());
  window->Btn_Cancel->click();
  // The same window object is shown again, so both the history and the table contents have to be
  // reset by the opening and not by a constructor.
  window->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->Btn_Undo->isEnabled());
  EXPECT_EQ(window->ACG_DALI_Device->Cell(dl::kDevEnable, 1), "");
  EXPECT_FALSE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 1));
}

TEST_F(DaliTableEditingTest, ExportThenImportAfterAPreviewAsOneStep) {
  Show_Page(window->TS_Functions);
  const std::filesystem::path csv = ui.workspace.Root() / "functions.csv";
  // Stands in for the file dialog. Export and import both get the same path, so the file written
  // first can be extended and read back.
  window->Choose_Csv_File = [&](bool, const QString&) { return QString::fromStdString(csv.string()); };
  window->Btn_Export->click();
  std::string text = test::Read_File(csv);
  // The file opens with the UTF-8 byte order mark and a header line. The literal is split because
  // the F of "Function" would otherwise be read as part of the hex escape before it.
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF" "Function,Condition,", 0), 0U) << text;
  text += "toggle,no condition,2,dali broadcast,7,0,imported\r\nNo Such Function,,,,,,\r\n";
  std::ofstream(csv, std::ios::binary) << text;

  // First the answer is No: the preview has been shown, but the table must stay as it was.
  ui.boxes.answers.push_back(false);
  window->Btn_Import->click();
  EXPECT_EQ(ui.boxes.Last_Text(),
            "Rows read: 5\nCells refused (they stay empty):\nLine 6, column 1: the column cannot take this text\n\n"
            "Replace the table's contents with the rows read?");
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 4), "");

  ui.boxes.answers.push_back(true);
  window->Btn_Import->click();
  EXPECT_EQ(window->ACG->Cell(dl::kFunFunction, 4), "Toggle");
  EXPECT_EQ(window->ACG->Cell(dl::kFunChannel, 4), "DALI Broadcast");
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 5), "");
  // The declined import left no step, and the accepted one replaced the whole table in a single
  // step.
  EXPECT_EQ(History().count(), 1);
  History().undo();
  EXPECT_EQ(window->ACG->Cell(dl::kFunFunction, 4), "");

  // A quote that is never closed makes the file unreadable as CSV, so an error appears instead of
  // the preview question and no answer is queued.
  std::ofstream(csv, std::ios::binary) << "Toggle,\"open\n";
  ui.boxes.shown.clear();
  window->Btn_Import->click();
  EXPECT_EQ(ui.boxes.Last_Text(), "The file cannot be imported:\nLine 1, column 2: a quoted field is not closed");
  // count() includes steps that are undone, so the import taken back above still makes one.
  EXPECT_EQ(History().count(), 1);
}

// The dialogs open on the project folder, a save with a name for the page's table;
// a name typed without an extension is given ".csv".
TEST_F(DaliTableEditingTest, ExportAndImportSuggestTheProjectFolderAndExportAddsCsv) {
  Show_Page(window->TS_Set_Access);
  std::vector<std::pair<bool, QString>> asked;
  const std::filesystem::path typed = ui.state.ActiveProjectDir / "hall rules";
  // Notes what the window suggests and returns a path without an extension. The import gets that
  // bare path too, though no such file exists; for it, just the suggestion is checked.
  window->Choose_Csv_File = [&](bool save, const QString& suggested) {
    asked.emplace_back(save, suggested);
    return QString::fromStdString(typed.string());
  };
  window->Btn_Export->click();
  window->Btn_Import->click();
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0].second.toStdString(), (ui.state.ActiveProjectDir / "Hall rules.csv").string());
  EXPECT_EQ(asked[1].second.toStdString(), ui.state.ActiveProjectDir.string());
  EXPECT_TRUE(std::filesystem::is_regular_file(typed.string() + ".csv"));
  // The extension is added to the name before writing, so no file appears under the bare name.
  EXPECT_FALSE(std::filesystem::exists(typed));
}

// The real save dialog: a name typed without ".csv" names the file NAME.csv, and the dialog
// asks before replacing that file, No preset: Enter keeps it as it was. Before, the dialog
// asked about NAME, which was free, and the export then replaced NAME.csv unasked.
TEST_F(DaliTableEditingTest, ExportAsksBeforeReplacingTheCsvFileOfANameTypedWithoutIt) {
  Show_Page(window->TS_Set_Access);
  const std::filesystem::path kept = ui.state.ActiveProjectDir / "kept.csv";
  test::Write_File(kept, "mine\n");
  std::string question;
  bool typed = false;
  // Set up before the click, which does not return until the dialog is closed.
  test::WhenModal save([&](QWidget& modal) {
    // Looks for the name field by the object name it has in Qt's own file dialog. If it is not
    // found, "typed" stays false and the test fails below instead of passing without having asked
    // anything.
    if (auto* name = modal.findChild<QLineEdit*>("fileNameEdit")) {
      typed = true;
      // Has to exist before Return is pressed, because the question opens inside that key click
      // and must be answered for the click to return.
      test::EnterOnNextMessage enter;
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, "kept");
      QTest::keyClick(name, Qt::Key_Return);
      question = enter.Text();
    }
    // After the answer No the file dialog is still open; rejecting it lets the export click come
    // back without a file chosen.
    if (modal.isVisible()) static_cast<QDialog&>(modal).reject();
  });
  window->Btn_Export->click();
  EXPECT_TRUE(typed);
  EXPECT_NE(question.find("kept.csv"), std::string::npos) << question;
  EXPECT_EQ(test::Read_File(kept), "mine\n");
}

// The rows shown, by their own numbers.
std::vector<int> Shown_Rows(const GridTable& grid) {
  std::vector<int> rows;
  for (int row = 1; row <= grid.Row_Count(); ++row) {
    // The view counts rows from 0, while the list returned holds table rows from 1.
    if (!grid.isRowHidden(row - 1)) rows.push_back(row);
  }
  return rows;
}

// A quick filter chosen with the keyboard shows the box of its number; a screen reader
// names that box by the filter it belongs to, in the language shown.
TEST_F(DaliTableEditingTest, TheNumberOfAQuickFilterIsNamedByItsFilter) {
  Show_Page(window->TS_Set_Access);
  TableFilterBar& bar = *window->Filter_Bars[1];
  const auto name_of = [](QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
  };
  // The empty entry keeps the strings the fixture loaded; the second pass loads the Italian file
  // and has the open window take over its texts.
  for (const char* language : {"", "Italiano"}) {
    SCOPED_TRACE(language);
    if (*language) {
      ASSERT_TRUE(Read_Lang_File(ui.state.Strings,
                                 std::filesystem::path(QM_BIN_DIR) / "LANGUAGE" / (std::string(language) + ".lng")));
      window->Set_Lang();
    }
    // Back to the first entry in each pass, so that two presses of Down reach entries 1 and 2, the
    // filters that need a number.
    bar.Quick->setCurrentIndex(0);
    bar.Quick->setFocus();
    // The expected texts are read from the list itself after the language change, so the test
    // needs no translated strings of its own.
    for (const QString& choice : {bar.Quick->itemText(1), bar.Quick->itemText(2)}) {
      QTest::keyClick(bar.Quick, Qt::Key_Down);
      ASSERT_EQ(bar.Quick->currentText().toStdString(), choice.toStdString());
      ASSERT_TRUE(bar.Number->isVisible());
      EXPECT_EQ(name_of(bar.Number).toStdString(), choice.toStdString());
    }
  }
}

TEST_F(DaliTableEditingTest, TheFilterKeepsRealRowsAndAnEditLandsInTheRowShown) {
  Show_Page(window->TS_Set_Access);
  window->ASG->Set_Cell(dl::kRuleMnemonic, 7, "Stairs North");
  window->ASG->Set_Cell(dl::kRuleChNumber, 9, "12");
  TableFilterBar& bar = *window->Filter_Bars[1];
  // Finds "Stairs North" although it is typed in lower case.
  QTest::keyClicks(bar.Search, "stairs");
  EXPECT_EQ(Shown_Rows(*window->ASG), std::vector<int>{7});
  // Filtering hides rows and does not renumber them: the single row shown is still rule 7.
  EXPECT_EQ(window->ASG->Cell(dl::kRuleNumber, 7), "7");
  EXPECT_EQ(bar.Shown->text(), "Shown: 1 of 256 rows");

  // Row 7 is now the first row on screen. The edit must go to rule 7 and not to rule 1, which
  // keeps its 0.
  test::Type_Into(*window->ASG, dl::kRuleInstance, 7, "31");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleInstance, 7), "31");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleInstance, 1), "0");

  // The search text is removed first, so the quick filter alone decides which rows are shown.
  bar.Search->clear();
  bar.Quick->setCurrentIndex(1);  // rules of a channel
  bar.Number->setValue(12);
  EXPECT_EQ(Shown_Rows(*window->ASG), std::vector<int>{9});
  bar.Quick->setCurrentIndex(2);  // rules calling a function
  bar.Number->setValue(3);
  EXPECT_EQ(Shown_Rows(*window->ASG), std::vector<int>{5});

  // Only function 3 is reached (rule 5 calls it): function 1 chains to it but nothing calls 1.
  Show_Page(window->TS_Functions);
  window->Filter_Bars[2]->Quick->setCurrentIndex(1);
  // This filter lists functions that no rule reaches. The empty rows after function 3 are not
  // listed either.
  EXPECT_EQ(Shown_Rows(*window->ACG), (std::vector<int>{1, 2}));

  // A new opening shows every row again.
  window->Btn_Cancel->click();
  window->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown_Rows(*window->ASG).size(), 256U);
  EXPECT_TRUE(bar.Search->text().isEmpty());
}

// The <row .../> elements of the rule table in a DALI-2 file, in row order.
std::vector<std::string> Rule_Row_Elements(const std::string& file) {
  // Takes the row elements from the opening tag of the rule table to the end of the file. Each is
  // cut before its "/>", and a file without that tag gives an empty list.
  const size_t rules = file.find("<DALI2_SetAccess_Rules>");
  std::vector<std::string> rows;
  for (size_t at = file.find("<row ", rules); at != std::string::npos; at = file.find("<row ", at + 1)) {
    rows.push_back(file.substr(at, file.find("/>", at) - at));
  }
  return rows;
}

// Search "lamp" shows rules 1 and 4: a paste, a fill series, a Delete and a Ctrl+X,
// each by its keys, change those two rows only, and the saved file keeps every other
// row byte for byte.
TEST_F(DaliTableEditingTest, EditsUnderAFilterLeaveEveryHiddenRowAsItWasInTheFile) {
  Show_Page(window->TS_Set_Access);
  // The search words are saved first, so "before" is written by the same window code as "after",
  // and the reopened window starts with an empty history.
  test::Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "lamp hall");
  test::Type_Into(*window->ASG, dl::kRuleMnemonic, 4, "lamp stairs");
  window->Btn_OK->click();
  const std::vector<std::string> before = Rule_Row_Elements(test::Read_File(ui.state.Dali2AccessFile));
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Show_Page(window->TS_Set_Access);
  QTest::keyClicks(window->Filter_Bars[1]->Search, "lamp");
  ASSERT_EQ(Shown_Rows(*window->ASG), (std::vector<int>{1, 4}));
  GridTable& grid = *window->ASG;
  grid.setFocus();
  // The selected block runs across the hidden rows between first and last, which is what the fill
  // and the Delete below must leave alone.
  const auto select = [&](int col, int first, int last) {
    grid.Set_Current(col, first);
    grid.selectionModel()->select(QItemSelection(grid.Model().index(first - 1, col), grid.Model().index(last - 1, col)),
                                  QItemSelectionModel::ClearAndSelect);
  };

  // Two lines from row 1 on go to the two rows shown: 7 to rule 1 and 8 to rule 4, past the hidden
  // rules 2 and 3.
  QGuiApplication::clipboard()->setText("7\r\n8\r\n");
  grid.Set_Current(dl::kRuleChNumber, 1);
  QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid.Cell(dl::kRuleChNumber, 4), "8");
  select(dl::kRulePosition, 1, 4);
  test::Type_Into(grid, dl::kRulePosition, 1, "20");
  select(dl::kRulePosition, 1, 4);
  // The series counts the rows shown, not the row numbers: from 20 in row 1, row 4 gets 21 and not
  // 23.
  QTest::keyClick(&grid, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(grid.Cell(dl::kRulePosition, 4), "21");
  select(dl::kRuleMnemonic, 1, 4);
  QTest::keyClick(&grid, Qt::Key_Delete);
  EXPECT_EQ(grid.Cell(dl::kRuleMnemonic, 4), "");
  grid.Set_Current(dl::kRuleInstance, 4);
  QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0\r\n");
  // Two lines from row 4 need a second row shown below it: refused, nothing changes.
  QGuiApplication::clipboard()->setText("1\r\n2\r\n");
  QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ui.boxes.Last_Text(), ui.state.Strings[3300]);
  EXPECT_EQ(History().count(), 5);  // paste, typed Position, fill, Delete, cut

  // Undo of the fill takes back its one cell, redo gives it again.
  History().setIndex(2);
  // Index 2 keeps the paste and the typed Position; the fill, the Delete and the cut are undone,
  // so the mnemonic is back as well.
  EXPECT_EQ(grid.Cell(dl::kRulePosition, 4), "0");
  EXPECT_EQ(grid.Cell(dl::kRuleMnemonic, 4), "lamp stairs");
  History().setIndex(5);
  EXPECT_EQ(grid.Cell(dl::kRulePosition, 4), "21");

  ui.boxes.shown.clear();
  // The cut left the Instance of rule 4 empty. It gets a number again before OK, which has to save
  // without showing a box.
  test::Type_Into(grid, dl::kRuleInstance, 4, "3");
  window->Btn_OK->click();
  ASSERT_TRUE(ui.boxes.shown.empty()) << ui.boxes.Last_Text();
  const std::vector<std::string> after = Rule_Row_Elements(test::Read_File(ui.state.Dali2AccessFile));
  ASSERT_EQ(after.size(), before.size());
  for (size_t row = 1; row <= after.size(); ++row) {
    if (row == 1 || row == 4) continue;
    EXPECT_EQ(after[row - 1], before[row - 1]) << "row " << row;
  }
  // Index 3 is rule 4. This guards against a save that changed nothing, which would pass the loop
  // above.
  EXPECT_NE(after[3], before[3]);
  EXPECT_NE(after[3].find("Mnemonic=\"\""), std::string::npos) << after[3];
}

// The problem list and OK's refusal move to a cell that the filter hides: the filter
// goes, the bar says so, and what is typed lands in that row.
TEST_F(DaliTableEditingTest, AJumpToAHiddenRowClearsTheFilterAndTheBarSaysSo) {
  Show_Page(window->TS_Set_Access);
  test::Type_Into(*window->ASG, dl::kRuleChNumber, 9, "99");
  test::Type_Into(*window->ASG, dl::kRuleMnemonic, 2, "lamp");
  TableFilterBar& bar = *window->Filter_Bars[1];
  QTest::keyClicks(bar.Search, "lamp");
  ASSERT_EQ(Shown_Rows(*window->ASG), std::vector<int>{2});
  // Refreshes the problem list directly, so the 99 typed in row 9 is listed before the first item
  // is picked.
  window->Update_Problems();
  QCoreApplication::processEvents();
  QTreeWidgetItem* problem = window->LV_Problems->topLevelItem(0);
  ASSERT_NE(problem, nullptr);
  const QRect place = window->LV_Problems->visualItemRect(problem);
  // A view takes a double-click on the item it was pressed on.
  QTest::mouseClick(window->LV_Problems->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  QTest::mouseDClick(window->LV_Problems->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());

  EXPECT_TRUE(bar.Search->text().isEmpty());
  EXPECT_EQ(bar.Note->text(), "Filter cleared to show row 9.");
  // Index 8 is row 9, the row of the problem.
  EXPECT_FALSE(window->ASG->isRowHidden(8));
  EXPECT_EQ(window->ASG->Current_Row(), 9);
  EXPECT_EQ(window->ASG->Current_Col(), dl::kRuleChNumber);
  // Typed at the current cell as the jump left it. The valid channel number also clears this
  // problem, so OK below stops at row 11 instead.
  test::Type_Into(*window->ASG, window->ASG->Current_Col(), window->ASG->Current_Row(), "9");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleChNumber, 9), "9");

  // OK refusing a cell hidden again.
  test::Type_Into(*window->ASG, dl::kRuleInstance, 11, "300");
  // Row 2 alone holds "lamp", so the wrong Instance in row 11 is hidden when OK is clicked.
  QTest::keyClicks(bar.Search, "lamp");
  window->Btn_OK->click();
  // A refused OK keeps the window open, with the current cell moved to the row at fault.
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(bar.Note->text(), "Filter cleared to show row 11.");
  EXPECT_EQ(window->ASG->Current_Row(), 11);
  // Changing the filter again drops the note.
  QTest::keyClicks(bar.Search, "x");
  EXPECT_TRUE(bar.Note->text().isEmpty());
}

}  // namespace
}  // namespace qm::ui
