/*
 * Drives the DALI access window as a user would, with clicks, keys and typed cells, and checks
 * what it shows, what it writes to the project's two DALI files and what those files compile into.
 * Every test starts from a fixture with a new project and a window not yet shown; Open shows it,
 * OK or Cancel closes it, and opening the same window again shows what was really saved. Message
 * boxes go to the recorder ui.boxes, except in the test that uses real ones: answers are queued
 * before the action and the texts read after it. Grid rows count from 1 and columns from 0, while
 * device numbers count from 0.
 */
#include "ui/dali_access_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <set>
#include <QMessageBox>
#include <QtTest/qtestspontaneevent.h>
#include <filesystem>
#include <memory>

#include "core/app/projects.h"
#include "core/dali/dali_tables.h"
#include "core/i18n/language_file.h"
#include "support/file_bytes.h"
#include "core/image/compile.h"
#include "support/file_bytes.h"
#include "support/ui_context.h"
#include "ui/grid_test_support.h"
#include "ui/keyboard_access.h"
#include "ui/qt_message_boxes.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

using test::Click_Cell;
using test::Mnemonic_Of;
using test::Pick_From_List;
using test::Type_Into;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = test::RecordingBoxes::Shown::Kind;
namespace dl = qm::dali;

// Every cell of a grid as text, check boxes as "[x]" / "[ ]", row by row.
QStringList Snapshot(const GridTable& grid) {
  // Rows run from 1 up to and including Row_Count(), columns from 0, so the list has one entry for
  // each cell. Comparing two snapshots thus finds a change anywhere in the grid, row numbers
  // included.
  QStringList cells;
  for (int row = 1; row <= grid.Row_Count(); ++row) {
    for (int col = 0; col < grid.Col_Count(); ++col) {
      // The editor kind belongs to the column, not to the cell. The state of a check box is read
      // through Checked, the text of any other cell through Cell.
      const bool check_box = grid.Model().Editor(col) == CellEditor::Check_Box;
      cells.append(check_box ? (grid.Checked(col, row) ? "[x]" : "[ ]") : grid.Cell(col, row));
    }
  }
  return cells;
}

// Expected lists are written as UTF-8 literals. Comparing the resulting QStringList checks the
// order of the texts as well as their presence.
QStringList Strings(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts) list.append(QString::fromUtf8(text));
  return list;
}

// A fresh project "Hall" without DALI files, English texts, and the window over it.
class DaliAccessWindowTest : public ::testing::Test {
 protected:
  // The order counts: Qt needs its application object before a widget is made, and the string
  // table and the project are ready before the window is built over them. Create_Project reports
  // success with an empty optional, hence the EXPECT_FALSE. It is an EXPECT because the ASSERT
  // macros return from their function and cannot be used in a constructor.
  DaliAccessWindowTest() {
    test::Test_Application();
    Init_Lang_Table(ui.state.Strings);
    std::filesystem::create_directories(ui.state.ProjectsDir);
    EXPECT_FALSE(Create_Project(ui.state, "Hall").has_value());
    window = std::make_unique<TFDALI_Access>(ui.context);
  }

  // Serves for the first showing and for each reopening of the same window object. The events are
  // processed so that work the window queues while showing is done before the test reads a cell.
  void Open() {
    window->show();
    QCoreApplication::processEvents();
  }
  // Changes the page through the tab widget, so the window's own page-change handling runs too.
  // The rule page's function choices depend on that.
  void Show_Page(QWidget* page) {
    window->PC_DALI->setCurrentWidget(page);
    QCoreApplication::processEvents();
  }
  // A real mouse click, unlike click(), goes through the button's mouse handling. A hidden button
  // should not be pressed this way: show its page first.
  void Press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // Holds the texts of all boxes since the start of the test or the last shown.clear(), oldest
  // first. A test that expects no box compares with an empty list.
  std::vector<std::string> Shown_Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui.boxes.shown) texts.push_back(shown.text);
    return texts;
  }

  // Declared before the window, so it is destroyed after it: the window is built on ui.context and
  // must not outlive it.
  test::UiTestContext ui;
  std::unique_ptr<TFDALI_Access> window;
};

// Function rules 1 and 2 and one sensor rule that uses function 1, entered as a user
// does: picked from the lists and typed.
void Enter_Function_Rules(GridTable& acg) {
  Pick_From_List(acg, dl::kFunFunction, 1, "Dim Up");
  // The picked text is an event name, and picking it fills the Condition cell with "AND Logic with
  // Value". That is why no condition is picked for row 1, while row 2, whose value is typed, needs
  // one.
  Pick_From_List(acg, dl::kFunValue, 1, "Movement");  // sets the Condition
  Pick_From_List(acg, dl::kFunChannel, 1, "DALI Channel 5");
  Type_Into(acg, dl::kFunBrightness, 1, "200");
  // Chains function 1 to the rule in row 2, which is filled in below.
  Type_Into(acg, dl::kFunNextFunction, 1, "2");
  Type_Into(acg, dl::kFunMnemonic, 1, "Lights");
  Pick_From_List(acg, dl::kFunFunction, 2, "Set Out");
  Pick_From_List(acg, dl::kFunCondition, 2, "When Greater to Value");
  // The decimal comma is taken as a decimal point: "2,5" ends up in the compiled bank as the float
  // 2.5.
  Type_Into(acg, dl::kFunValue, 2, "2,5");
  Pick_From_List(acg, dl::kFunChannel, 2, "DALI Group 16");
  Type_Into(acg, dl::kFunBrightness, 2, "0");
  Type_Into(acg, dl::kFunMnemonic, 2, "Level");
}

// Needs function 1 with the mnemonic "Lights" and a page change after it was typed: the choice "1
// - Lights" is offered only once the function list has been rebuilt.
void Enter_Sensor_Rule(GridTable& asg) {
  Pick_From_List(asg, dl::kRuleDevSen, 1, "Sensor");
  Pick_From_List(asg, dl::kRuleType, 1, "Occupancy Sensor");
  Type_Into(asg, dl::kRuleChNumber, 1, "5");
  Type_Into(asg, dl::kRuleInstance, 1, "2");
  Type_Into(asg, dl::kRuleCommand, 1, "7");
  Type_Into(asg, dl::kRuleTimeSend, 1, "1000");
  Type_Into(asg, dl::kRuleTimeOut, 1, "5000");
  Pick_From_List(asg, dl::kRuleFunction, 1, "1 - Lights");
  Type_Into(asg, dl::kRulePosition, 1, "10");
  Pick_From_List(asg, dl::kRuleNumBytes, 1, "2");
  Type_Into(asg, dl::kRuleMnemonic, 1, "Hall sensor");
}

// Copies the half-open range from offset to offset + count. The range is not checked against the
// image, so callers make sure of the image first, as the size check of the bank test does.
std::vector<std::uint8_t> Bytes(const std::vector<std::uint8_t>& image, size_t offset, size_t count) {
  return {image.begin() + static_cast<std::ptrdiff_t>(offset),
          image.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

// A full round trip: cells entered by hand, saved with OK, read back by reopening, then compiled.
// The snapshots show that the files hold all that the grids showed, and the byte checks show that
// the compiler reads the files as the window means them.
TEST_F(DaliAccessWindowTest, EditsSurviveOkAndReopeningAndCompileIntoTheBank) {
  Open();
  EXPECT_EQ(window->size(), QSize(1200, 496));
  // Ticks Enable for all devices, so that the single click below leaves a gap. Row and device
  // differ by one: row 2 is device 1, row 4 is device 3.
  Press(window->Btn_SelectAll);
  Click_Cell(*window->ACG_DALI_Device, dl::kDevEnable, 2);  // device 1 off again
  Click_Cell(*window->ACG_DALI_Device, dl::kDevMinMax, 4);  // device 3
  Pick_From_List(*window->ACG_DALI_Device, dl::kDevRecall, 4, "Recall Old Value Level for Switch");
  Show_Page(window->TS_Functions);
  Enter_Function_Rules(*window->ACG);
  EXPECT_EQ(window->ACG->Cell(dl::kFunCondition, 1), "AND Logic with Value") << "set by picking the event";
  EXPECT_EQ(window->ACG->Cell(dl::kFunCondition, 2), "When Greater to Value") << "a typed value sets nothing";
  // This page change rebuilds the function choices from the mnemonics just typed. Without it the
  // sensor rule could not pick "1 - Lights".
  Show_Page(window->TS_Set_Access);
  Enter_Sensor_Rule(*window->ASG);

  // Taken before OK, while the grids still hold what was entered; after the reopening the same
  // grids hold what came from the files.
  const QStringList devices = Snapshot(*window->ACG_DALI_Device);
  const QStringList rules = Snapshot(*window->ASG);
  const QStringList functions = Snapshot(*window->ACG);
  Press(window->Btn_OK);
  EXPECT_THAT(Shown_Texts(), ElementsAre());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_FALSE(window->isVisible());

  Open();
  EXPECT_EQ(Snapshot(*window->ACG_DALI_Device), devices);
  EXPECT_EQ(Snapshot(*window->ASG), rules);
  EXPECT_EQ(Snapshot(*window->ACG), functions);

  const ProgramState& state = ui.state;
  // Compiles from the files on disk, not from the grids, so a value the window failed to save
  // would be missing here.
  const Result<image::BankImages> compiled =
      image::Compile_Configuration({state.ParGenFile, state.DaliAccessFile, state.Dali2AccessFile});
  ASSERT_TRUE(compiled.ok()) << compiled.message();
  const image::BankImages& images = *compiled;
  // An ASSERT, because the slices below reach into the bank without a check of their own.
  ASSERT_EQ(images.Bank.size(), 10496u);
  // Rule entry 0: instance 2, channel 5, type 3 (occupancy), sensor, two bytes; then
  // send time, time-out, position, command, reserved, function 1.
  EXPECT_THAT(Bytes(images.Bank, 0, 20),
              ElementsAreArray<std::uint8_t>({0x02, 0xC5, 0x04, 0x20, 0xE8, 0x03, 0x00, 0x00, 0x88, 0x13,
                                              0x00, 0x00, 0x0A, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_THAT(Bytes(images.Bank, 20, 20), ::testing::Each(0)) << "one enabled rule only";
  // Function entries 1 and 2 (entry 0 means none): next, function, condition, 0,
  // value as float, channel code, brightness, 0, 0.
  constexpr size_t kFunctionTable = 5120;
  // An entry takes 12 bytes and function n is entry n, so function 1 starts at 5120 + 12 = 5132
  // and function 2 at 5144.
  EXPECT_THAT(Bytes(images.Bank, kFunctionTable, 12), ::testing::Each(0));
  // Next function 2, function code 18 for "Dim Up", condition 4, the fifth text of the condition
  // list. The picked event is stored as the float 1.0, whose bytes are 00 00 80 3F. Channel 5
  // keeps its number, brightness is 200.
  EXPECT_THAT(Bytes(images.Bank, kFunctionTable + 12, 12),
              ElementsAreArray<std::uint8_t>({2, 18, 4, 0, 0x00, 0x00, 0x80, 0x3F, 5, 200, 0, 0}));
  // No next function, code 17 for "Set Out", condition 3, and 2.5 as 00 00 20 40. Groups follow
  // the 64 channels 0 to 63, so group 16 is 64 + 15 = 79.
  EXPECT_THAT(Bytes(images.Bank, kFunctionTable + 24, 12),
              ElementsAreArray<std::uint8_t>({0, 17, 3, 0, 0x00, 0x00, 0x20, 0x40, 79, 0, 0, 0}));
  // Flag words of devices 0 to 3: enabled; off; enabled; enabled, min-max and old value recall.
  constexpr size_t kFlagWords = 5120 + 3072 + 2048 + 4;
  // Two bytes for each device, low byte first, so eight bytes cover devices 0 to 3. An enabled
  // device reads 0x8000, device 1 reads 0, and device 3 reads 0x8014 with its two further
  // settings.
  EXPECT_THAT(Bytes(images.Bank, kFlagWords, 8),
              ElementsAreArray<std::uint8_t>({0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x14, 0x80}));
}

// Files holding what the window does not show (a device's _DIMMING_MODE, rules'
// Event, other tools' elements and attributes), opened and confirmed with OK: the
// bank files compiled before and after are the same.
TEST_F(DaliAccessWindowTest, OkWithoutEditsKeepsWhatTheWindowDoesNotShow) {
  const ProgramState& state = ui.state;
  const std::filesystem::path fixture = std::filesystem::path(QM_TEST_DATA_DIR) / "dali" / "kept_project";
  // The files are put in place before the window is first opened, so the opening reads them. Their
  // names are taken from the project's own paths, so the fixture folder must use the same names.
  for (const auto& file : {state.DaliAccessFile, state.Dali2AccessFile}) {
    std::filesystem::copy_file(fixture / file.filename(), file, std::filesystem::copy_options::overwrite_existing);
  }
  const image::ProjectFiles files{state.ParGenFile, state.DaliAccessFile, state.Dali2AccessFile};
  // Compiled before the window touches the files. The reference below points into this result, so
  // the result has to stay alive until the last comparison.
  const Result<image::BankImages> before_compiled = image::Compile_Configuration(files);
  ASSERT_TRUE(before_compiled.ok()) << before_compiled.message();
  const image::BankImages& before = *before_compiled;

  Open();
  Press(window->Btn_OK);
  // The texts of the boxes are added to the failure message, since a refused OK explains itself
  // only there.
  ASSERT_EQ(window->result(), QDialog::Accepted) << ::testing::PrintToString(Shown_Texts());
  const Result<image::BankImages> after_compiled = image::Compile_Configuration(files);
  ASSERT_TRUE(after_compiled.ok()) << after_compiled.message();
  const image::BankImages& after = *after_compiled;
  // The bank and both further images are compared whole. The files themselves may be written
  // differently, as long as they compile to the same bytes.
  EXPECT_EQ(after.Bank, before.Bank);
  EXPECT_EQ(after.Esp32_1, before.Esp32_1);
  EXPECT_EQ(after.Esp32_2, before.Esp32_2);
}

// An old file's character references to control characters: OK names the cell that holds
// one, and once it is typed again, refuses to write the attribute the window keeps without
// showing it. The file keeps its bytes throughout.
TEST_F(DaliAccessWindowTest, OkNeverWritesACharacterTheFilesCannotHold) {
  const ProgramState& state = ui.state;
  std::filesystem::copy_file(std::filesystem::path(QM_TEST_DATA_DIR) / "dali" / "DALI2_Access_control_characters.xml",
                             state.Dali2AccessFile, std::filesystem::copy_options::overwrite_existing);
  // The bytes as they stand before the window opens; the test ends by comparing the file with them
  // after two refused attempts to save.
  const std::string before = test::Read_File(state.Dali2AccessFile);
  Open();
  Press(window->Btn_OK);
  EXPECT_EQ(ui.boxes.Last_Text(),
            "Set Access - Error Row 1!! Mnemonic holds U+0007, a character that the project files cannot hold: type "
            "the cell again");
  // The failed check also leads to the cell: its page is shown and its column is current, so the
  // user can type it again at once.
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Set_Access);
  EXPECT_EQ(window->ASG->Current_Col(), dl::kRuleMnemonic);

  // Repairs the only cell named by the first message. The next OK gets past the cells and meets
  // the attribute that no cell shows, which is why its message gives a path instead of a row.
  Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "bell");
  Press(window->Btn_OK);
  EXPECT_THAT(ui.boxes.Last_Text(), ::testing::HasSubstr("/DALI2_Access/DALI2_SetAccess_Rules/row/@Note holds U+0001"));
  EXPECT_THAT(ui.boxes.Last_Text(), ::testing::HasSubstr("nothing was written"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(test::Read_File(state.Dali2AccessFile), before);
  // Cancel closes without a question, although the typed cell differs from the file.
  window->Btn_CancelClick();
}

// OK pressed while the open editor holds a text the files cannot hold: the text is
// refused, OK stops there and nothing is written.
TEST_F(DaliAccessWindowTest, OkWhileAnEditorHoldsARefusedTextStopsThere) {
  Open();
  Show_Page(window->TS_Set_Access);
  // The escape \a is U+0007, the character the message names. It reaches the editor by a paste,
  // and the editor stays open, so the text is not yet in the grid when OK is pressed.
  QGuiApplication::clipboard()->setText("bell\a");
  auto* editor = qobject_cast<QLineEdit*>(test::Open_Editor(*window->ASG, dl::kRuleMnemonic, 1));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  Press(window->Btn_OK);
  // Exactly one box: the refusal of the cell. Had OK gone on after it, a box or a saved file would
  // show it.
  EXPECT_THAT(Shown_Texts(), ElementsAre("These cells were left unchanged:\nRow 1: Mnemonic: the text holds U+0007, a "
                                         "character that the project files cannot hold"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(std::filesystem::exists(ui.state.Dali2AccessFile));
}

// A file with more rows than the tables take: the opening says so before any edit,
// and OK saves only on a Yes to the question that names the rows lost.
TEST_F(DaliAccessWindowTest, RowsPastTheTablesAreNamedAtOpeningAndOkAsksBeforeLosingThem) {
  const ProgramState& state = ui.state;
  std::filesystem::copy_file(std::filesystem::path(QM_TEST_DATA_DIR) / "check" / "capacity" / "DALI2_Access.xml",
                             state.Dali2AccessFile, std::filesystem::copy_options::overwrite_existing);
  const std::string before = test::Read_File(state.Dali2AccessFile);
  Open();
  // Both tables overflow by one row, 251 functions for 250 rows and 257 rules for 256, and one
  // warning names both.
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].kind, Kind::Warning);
  EXPECT_THAT(ui.boxes.shown[0].text, ::testing::HasSubstr("Functions - Error Row 251!! The file holds 251"));
  EXPECT_THAT(ui.boxes.shown[0].text, ::testing::HasSubstr("Set Access - Error Row 257!! The file holds 257"));

  // The answer is queued before the click, since the question is asked while the click is being
  // handled.
  ui.boxes.answers = {false};
  Press(window->Btn_OK);
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[1].kind, Kind::Question);
  EXPECT_THAT(ui.boxes.shown[1].text, ::testing::EndsWith("Save all the same and lose those rows?"));
  EXPECT_TRUE(window->isVisible());
  // No leaves the file byte for byte as it was, so the rows past the tables are still in it and
  // the second OK can ask again.
  EXPECT_EQ(test::Read_File(state.Dali2AccessFile), before);

  ui.boxes.answers = {true};
  Press(window->Btn_OK);
  EXPECT_EQ(window->result(), QDialog::Accepted);
  // After Yes the file differs, which shows that it was really written; the bytes read at the
  // start serve both comparisons.
  EXPECT_NE(test::Read_File(state.Dali2AccessFile), before);
}

// Fixes the state of a project without DALI files: the same values come back as defaults wherever
// a row is inserted, so other tests rely on them.
TEST_F(DaliAccessWindowTest, OpeningANewProjectShowsDisabledDevicesTickedEmptyRulesAndEmptyFunctions) {
  Open();
  const GridTable& devices = *window->ACG_DALI_Device;
  ASSERT_EQ(devices.Row_Count(), 64);
  for (int row = 1; row <= 64; ++row) {
    // The name counts devices from 0 and the grid counts rows from 1: row 1 is "DALI ID Device 0",
    // row 64 is "DALI ID Device 63".
    EXPECT_EQ(devices.Cell(dl::kDevName, row), QString("DALI ID Device %1").arg(row - 1));
    EXPECT_FALSE(devices.Checked(dl::kDevEnable, row));
    EXPECT_FALSE(devices.Checked(dl::kDevMinMax, row));
    EXPECT_EQ(devices.Cell(dl::kDevRecall, row), "None");
  }
  const GridTable& rules = *window->ASG;
  ASSERT_EQ(rules.Row_Count(), 256);
  for (int row = 1; row <= 256; ++row) {
    EXPECT_EQ(rules.Cell(0, row), QString::number(row));
    // The Enable box of a rule is ticked although the row is empty, so a tick alone does not make
    // a rule. The text columns are checked from Dev/Sen on.
    EXPECT_TRUE(rules.Checked(dl::kRuleEnable, row));
    for (int col = dl::kRuleDevSen; col < dl::kRuleColumnCount; ++col) EXPECT_EQ(rules.Cell(col, row), "");
  }
  const GridTable& functions = *window->ACG;
  ASSERT_EQ(functions.Row_Count(), 250);
  for (int row = 1; row <= 250; ++row) {
    EXPECT_EQ(functions.Cell(0, row), QString::number(row));
    for (int col = 1; col < dl::kFunctionColumnCount; ++col) EXPECT_EQ(functions.Cell(col, row), "");
  }
  // The list has one entry for "0 - None" and one for each of the 250 function rows, 251 in all.
  // The index is therefore the function number: choices[5] belongs to function 5, and with no
  // mnemonic nothing follows the dash.
  const QStringList choices = rules.List_For(dl::kRuleFunction, 1);
  ASSERT_EQ(choices.size(), 251);
  EXPECT_EQ(choices.front(), "0 - None");
  EXPECT_EQ(choices[5], "5 - ");
  EXPECT_EQ(choices.back(), "250 - ");
  EXPECT_THAT(Shown_Texts(), ElementsAre());
}

// What one column must look like. The column number is given in each case, so a case names its
// column by itself and does not depend on its place in the list.
struct ColumnCase {
  int col;
  const char* header;
  const char* hint;
  int width;
  QColor background;
};

// The count is compared first, so a column added to a grid fails here until its case is added.
// That ASSERT ends this helper only; the test that called it goes on.
void Expect_Columns(const GridTable& grid, std::initializer_list<ColumnCase> cases) {
  ASSERT_EQ(grid.Col_Count(), static_cast<int>(cases.size()));
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(grid.Header(c.col), c.header);
    EXPECT_EQ(grid.Hint(c.col), c.hint);
    EXPECT_EQ(grid.columnWidth(c.col), c.width);
    // The background is compared from column 1 on; the colour listed for the row number column 0
    // is not looked at.
    if (c.col > 0) {
      EXPECT_EQ(grid.Model().Background(c.col), c.background);
    }
  }
}

// The texts are the English ones from the fixture's string table and are compared letter by
// letter, spelling and double blanks included. Changing a caption means changing it here too.
TEST_F(DaliAccessWindowTest, RuleAndFunctionColumnsCarryTheirHeadersHintsWidthsAndColours) {
  const QColor orange(255, 216, 176), cyan(224, 250, 254), green(168, 255, 168), blue(213, 213, 255),
      pink(252, 214, 244), yellow(255, 255, 168), white(255, 255, 255);
  Open();
  Expect_Columns(*window->ASG,
                 {
                     {0, "N", "", 40, white},
                     {1, "Enable", "Enable/Disable the DALI Rule", 50, orange},
                     {2, "Dev/Sen", "Select the DALI object, Device or Sensor", 80, cyan},
                     {3, "Type", "Select the Type of DALI Device or Sensor", 120, cyan},
                     {4, "Ch. Number", "Insert the DALI Channel Number, from 0 to 63", 80, cyan},
                     {5, "Instance", "Instance the DALI Instance, from 0 to 31", 60, cyan},
                     {6, "Command", "Insert the DALI Commond, from 0 to 255", 70, green},
                     {7, "Time Send", "Insert the Time for DALI request expressed in milliseconds", 70, green},
                     {8, "TimeOut", "Insert the TimeOut of DALI data", 70, green},
                     {9, "Function", "Insert the Function", 70, blue},
                     {10, "Position", "Insert the Index of Internal Data Array", 70, pink},
                     {11, "Num Bytes", "Select the Number of Bytes, only for Sensor", 70, pink},
                     {12, "Mnemonic", "Insert a description of DALI Rule", 130, white},
                 });
  Expect_Columns(
      *window->ACG,
      {
          {0, "N", "", 40, white},
          {1, "Function", "Select the Function to use", 140, cyan},
          {2, "Condition", "Select the Condition to use", 140, green},
          {3, "Event / Value", "Select the Event or Insert the Value to use with Condition", 140, green},
          {4, "Channel", "Select the DALI Channel", 140, yellow},
          {5, "Brightness", "Insert the DALI Brightness, from 0 to 255", 140, yellow},
          {6, "Next Function", "Insert the Index of Next Function to Execute, 0 if no more Function must be Execute",
           140, orange},
          {7, "Mnemonic", "Insert a description of Function", 200, white},
      });
  const GridTable& devices = *window->ACG_DALI_Device;
  EXPECT_EQ(devices.Header(0), "DALI ID Device");
  EXPECT_EQ(devices.Header(1), "Enable");
  EXPECT_EQ(devices.Header(2), "Min-Max Value");
  EXPECT_EQ(devices.Header(3), "Recall Level");
  EXPECT_EQ(window->windowTitle(), "DALI Access");
  EXPECT_EQ(window->L_SW_Code->text(), "RX40516");
  EXPECT_EQ(window->L_SW_Desc->text(), "Select the DALI Device Present in the  Network");
}

// One list to open and read: which grid and column, what must stand in Dev/Sen first, the texts in
// order, and whether other text may be typed.
struct ListCase {
  const char* name;
  // A pointer to a member, so the table of cases can name a grid without a window at hand. The
  // loop joins it to the window with ->*.
  GridTable* const TFDALI_Access::*grid;
  int col;
  const char* dev_sen;  // for the Type column: the row's Dev/Sen first
  QStringList items;
  bool accepts_typed_text;
};

TEST_F(DaliAccessWindowTest, ListsOfferTheirTextsInOrderAndTheTypeListFollowsDevSen) {
  QStringList channels;
  // Builds the expected channel list in the order of the compiled codes: channels 0 to 63, groups
  // 1 to 16, then broadcast, 64 + 16 + 1 = 81 entries.
  for (int channel = 0; channel < 64; ++channel) channels.append(QString("DALI Channel %1").arg(channel));
  for (int group = 1; group <= 16; ++group) channels.append(QString("DALI Group %1").arg(group));
  channels.append("DALI Broadcast");
  const ListCase cases[] = {
      {"recall", &TFDALI_Access::ACG_DALI_Device, dl::kDevRecall, "",
       Strings({"None", "Recall Min-Max Level for Switch", "Recall Old Value Level for Switch"}), false},
      {"dev/sen", &TFDALI_Access::ASG, dl::kRuleDevSen, "", Strings({"Device", "Sensor"}), false},
      {"sensor types", &TFDALI_Access::ASG, dl::kRuleType, "Sensor",
       Strings({"Generic Input", "Push Button", "Absolute Input", "Occupancy Sensor", "Light Sensor", "Color Sensor",
                "Relative Input"}),
       false},
      {"device types", &TFDALI_Access::ASG, dl::kRuleType, "Device",
       Strings({"Fluorescent Lamp", "Emergency Lamp", "High Voltage Discharge", "Alogen Lamp", "Dimmer", "Converter",
                "Led Lamp", "Actuator On Off", "Color Control", "Sequencer"}),
       false},
      {"no type without dev/sen", &TFDALI_Access::ASG, dl::kRuleType, "", {}, false},
      {"type needs exact dev/sen", &TFDALI_Access::ASG, dl::kRuleType, "sensor", {}, false},
      {"num bytes", &TFDALI_Access::ASG, dl::kRuleNumBytes, "", Strings({"1", "2"}), false},
      {"functions", &TFDALI_Access::ACG, dl::kFunFunction, "",
       Strings({"Function Null", "Multiplication", "Division", "Addition", "Subtraction", "Set Out", "Dim Up",
                "Dim Down", "Toggle", "Ramp Start", "Ramp Stop"}),
       false},
      {"conditions", &TFDALI_Access::ACG, dl::kFunCondition, "",
       Strings({"No Condition", "When Equal to Value", "When Lower to Value", "When Greater to Value",
                "AND Logic with Value", "OR Logic with Value", "XOR Logic with Value", "NAND Logic with Value",
                "NOR Logic with Value"}),
       false},
      {"events", &TFDALI_Access::ACG, dl::kFunValue, "",
       Strings({"Button Released", "Button Pressed", "Short Press", "Double Press", "Long Press Start",
                "Long Press Repeat", "Long Press Stop", "Button Free", "Button Stuck", "No Movement", "Movement",
                "Vacant", "Still Vacant", "Occupied", "Still Occupied", "Presence Sensor", "Movement Sensor"}),
       true},
      {"channels", &TFDALI_Access::ACG, dl::kFunChannel, "", channels, false},
  };
  Open();
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resolves the member pointer on the fixture's window. The grid's parent is its page, which is
    // shown next because an editor can be opened only in a grid that is visible.
    GridTable& grid = *(window.get()->*c.grid);
    window->PC_DALI->setCurrentWidget(grid.parentWidget());
    QCoreApplication::processEvents();
    // Done for every case, before the editor opens: the Type list is made from the Dev/Sen text of
    // the same row, here row 3. Writing it each time also removes what the case before left there.
    window->ASG->Set_Cell(dl::kRuleDevSen, 3, c.dev_sen);
    auto* combo = qobject_cast<QComboBox*>(test::Open_Editor(grid, c.col, 3));
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) offered.append(combo->itemText(i));
    EXPECT_EQ(offered, c.items);
    // Only the Event / Value list takes typed text, because a plain number is as good there as an
    // event name.
    EXPECT_EQ(combo->isEditable(), c.accepts_typed_text);
    combo->hidePopup();
    // A click on a cell in another row ends the edit, so the next case opens an editor of its own.
    Click_Cell(grid, 0, 5);
  }
}

// Between typing a mnemonic and changing the page, the rule page keeps its old choices. Code that
// reads the list must expect it to lag behind the function grid until then.
TEST_F(DaliAccessWindowTest, FunctionChoicesAreRebuiltOnPageChangeFromTheMnemonics) {
  Open();
  Show_Page(window->TS_Functions);
  Type_Into(*window->ACG, dl::kFunMnemonic, 2, "Stairs");
  EXPECT_EQ(window->ASG->List_For(dl::kRuleFunction, 1)[2], "2 - ") << "not before the page changes";
  Show_Page(window->TS_Set_Access);
  EXPECT_EQ(window->ASG->List_For(dl::kRuleFunction, 1)[2], "2 - Stairs");
}

TEST_F(DaliAccessWindowTest, OkTakesTheTextOfACellStillBeingEdited) {
  Open();
  Show_Page(window->TS_Functions);
  // Function, condition and value are filled so that the row passes the check made by OK; the
  // mnemonic is the only cell left in an editor.
  window->ACG->Set_Cell(dl::kFunFunction, 1, "Toggle");
  window->ACG->Set_Cell(dl::kFunCondition, 1, "No Condition");
  window->ACG->Set_Cell(dl::kFunValue, 1, "0");
  auto* editor = qobject_cast<QLineEdit*>(test::Open_Editor(*window->ACG, dl::kFunMnemonic, 1));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "typed");
  // click() does not move the focus, so nothing outside the window ends the edit. The window
  // itself has to take the editor's text before it checks and saves.
  window->Btn_OK->click();
  EXPECT_THAT(Shown_Texts(), ElementsAre());
  EXPECT_FALSE(window->isVisible());
  // The grid is filled anew from the file here, so finding the text proves that it was saved and
  // not just left in the cell.
  Open();
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 1), "typed");
}

TEST_F(DaliAccessWindowTest, CancelDiscardsTheEdits) {
  Open();
  // Saves a state that differs from the defaults: all 64 devices enabled. Without it, a Cancel
  // that wrongly fell back to the defaults could not be told from one that goes back to the files.
  Press(window->Btn_SelectAll);
  Press(window->Btn_OK);
  Open();
  Press(window->Btn_ClearAll);
  Show_Page(window->TS_Set_Access);
  Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "not kept");
  Press(window->Btn_Cancel);
  EXPECT_EQ(window->result(), QDialog::Rejected);
  Open();
  // The ticks come from the first, saved round. ClearAll and the typed mnemonic of the second
  // round are both gone.
  for (int row = 1; row <= 64; ++row) EXPECT_TRUE(window->ACG_DALI_Device->Checked(dl::kDevEnable, row));
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 1), "");
}

// The title-bar close, as the window system delivers it.
void Close_From_Title_Bar(QWidget& window) {
  QCloseEvent close;
  // Qt marks events from the window system as spontaneous, and a plain QCloseEvent is not marked.
  // The helper from QtTest sets the mark, so the window sees the user's close and not one asked
  // for by the program.
  QSpontaneKeyEvent::setSpontaneous(&close);
  // notify is called directly because sendEvent would take the spontaneous mark off again.
  QApplication::instance()->notify(&window, &close);
  QCoreApplication::processEvents();
}

TEST_F(DaliAccessWindowTest, EscapeAndTitleBarCloseAskBeforeDiscardingChanges) {
  // Copied from the string table, so the test compares with the question in the language in use.
  const std::string question = ui.state.Strings[2963];
  const struct {
    const char* how;
    std::function<void(TFDALI_Access&)> close;
  } cases[] = {
      {"Escape", [](TFDALI_Access& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"title-bar close", [](TFDALI_Access& w) { Close_From_Title_Bar(w); }},
  };
  // Both ways of closing go through the same steps. A pass ends with the window closed and nothing
  // saved, so the second pass starts where the first one did.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ui.boxes.shown.clear();
    Open();
    // Right after opening there is nothing to lose, and the window must close without a box.
    c.close(*window);
    EXPECT_FALSE(window->isVisible()) << "nothing changed: closed at once";
    EXPECT_THAT(Shown_Texts(), ElementsAre());

    Open();
    Show_Page(window->TS_Set_Access);
    Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "typed");
    ui.boxes.answers = {false};
    c.close(*window);
    EXPECT_THAT(Shown_Texts(), ElementsAre(question));
    // The question names No as its safe answer, the one that loses nothing. The test with the real
    // box shows what depends on it.
    EXPECT_EQ(ui.boxes.shown.back().safe, Answer::No);
    EXPECT_TRUE(window->isVisible()) << "No keeps the window open";
    EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 1), "typed");

    ui.boxes.answers = {true};
    c.close(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(ui.state.Dali2AccessFile)) << "nothing saved";
  }

  // A change undone by hand is no change; a check box counts like a text.
  ui.boxes.shown.clear();
  Open();
  // A new project has all devices unticked, so SelectAll followed by ClearAll ends where it began.
  // Escape must not ask: what counts is whether the cells differ from those loaded, not whether
  // one was touched.
  Press(window->Btn_SelectAll);
  Press(window->Btn_ClearAll);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  Open();
  // Here the ticks remain, so the question comes. No answer is queued for it, which the recorder
  // treats as No, and the window stays.
  Press(window->Btn_SelectAll);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_THAT(Shown_Texts(), ElementsAre(question));
  EXPECT_TRUE(window->isVisible());
}

// The real question box: Escape closes nothing when the answer is Enter or Escape,
// since No is the question's default.
TEST_F(DaliAccessWindowTest, EscapeThenEnterOrEscapeOnTheRealQuestionKeepsTheWindowAndItsEdits) {
  QtMessageBoxes boxes;
  // The fixture's services with one exchange: real Qt boxes in place of the recorder. The boxes
  // and the context are declared before the window, so they outlive it.
  AppContext context{ui.state, boxes, ui.browser, ui.http, ui.echo, ui.launcher, ui.clock};
  TFDALI_Access asking(context);
  asking.show();
  QCoreApplication::processEvents();
  asking.PC_DALI->setCurrentWidget(asking.TS_Set_Access);
  Type_Into(*asking.ASG, dl::kRuleMnemonic, 1, "typed");
  // Both keys must end in No: Enter because No is the default button, Escape because it dismisses
  // the box. The edit is still there after the first pass, so the second one is asked again.
  for (Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape}) {
    QString question;
    // Set up before the key is pressed: the question runs while keyClick is still busy, so the
    // answer has to come from a callback. It also notes the text shown, which stays empty if no
    // box appeared.
    test::WhenModal press([&](QWidget& box) {
      if (auto* message = qobject_cast<QMessageBox*>(&box)) question = message->text();
      // The key goes to the widget that has the focus in the box, as it would for a user, so a
      // wrong default button would show up here.
      QTest::keyClick(box.focusWidget(), answer);
    });
    QTest::keyClick(&asking, Qt::Key_Escape);
    EXPECT_EQ(question.toStdString(), ui.state.Strings[2963]);
    EXPECT_TRUE(asking.isVisible());
    EXPECT_EQ(asking.ASG->Cell(dl::kRuleMnemonic, 1), "typed");
  }
  // Cancel drops the typed text without a question, so no real box is left waiting for an answer
  // at the end.
  asking.Btn_CancelClick();
}

// Every caption that takes a mnemonic: the buttons with text and the pages.
QStringList Captions(const TFDALI_Access& window) {
  QStringList captions;
  // The search goes through all pages, shown or not, so a letter must be unique over the whole
  // window and not just on its page.
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // Buttons without text can carry no mnemonic, and those inside a tab bar belong to the bar
    // itself; both are left out. The pages are added below by their tab texts.
    if (!button->text().isEmpty() && !qobject_cast<QTabBar*>(button->parentWidget())) captions.append(button->text());
  }
  for (int page = 0; page < window.PC_DALI->count(); ++page) captions.append(window.PC_DALI->tabText(page));
  return captions;
}

TEST_F(DaliAccessWindowTest, EveryButtonAndPageHasAMnemonicOfItsOwnInEveryLanguage) {
  Open();
  for (const char* language : {"", "Italiano", "Deutsch"}) {
    SCOPED_TRACE(language);
    // Each language starts from the table's defaults, so nothing of the language before it remains
    // where a language file is read over them.
    Init_Lang_Table(ui.state.Strings);
    if (*language) {
      ASSERT_TRUE(Read_Lang_File(ui.state.Strings,
                                 std::filesystem::path(QM_BIN_DIR) / "LANGUAGE" / (std::string(language) + ".lng")));
    }
    // A copy, taken before Set_Lang, so that the last check can tell whether marking the captions
    // changed the table.
    const std::string ok_text = ui.state.Strings[602];
    window->Set_Lang();
    window->Set_Lang();  // taking the texts again marks them the same way
    std::set<QChar> letters;
    for (const QString& caption : Captions(*window)) {
      const QChar letter = Mnemonic_Of(caption);
      EXPECT_FALSE(letter.isNull()) << caption.toStdString();
      // insert reports false when the letter is already in the set. The message then names the
      // second caption that wants it.
      EXPECT_TRUE(letters.insert(letter).second) << "used twice: " << caption.toStdString();
    }
    EXPECT_EQ(Shown_Text(window->Btn_OK->text()).toStdString(), ok_text);
    EXPECT_EQ(ui.state.Strings[602], ok_text) << "the string table keeps its text";
  }
  // An "&" of a text is shown as it stands.
  ui.state.Strings.Set(603, "Undo & close");
  window->Set_Lang();
  EXPECT_EQ(Shown_Text(window->Btn_Cancel->text()), "Undo & close");
}

// The keyboard alone: Tab leaves the table and reaches every control, Ctrl+Tab and
// Ctrl+PgDn/PgUp switch pages onto the page's table, a cell is typed, Alt and OK's
// letter saves.
TEST_F(DaliAccessWindowTest, AKeysOnlyWalkReachesEveryControlEditsACellAndPressesOk) {
  Open();
  window->activateWindow();
  // No widget counts as the application's focus widget until its window is active, and all keys
  // below are sent there.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_EQ(QApplication::focusWidget(), window->ACG_DALI_Device);
  // Asks for the focus widget at each press, because keys move it: after the first typed letter,
  // for example, the cell editor has the focus and the next letter must go there.
  const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QCoreApplication::processEvents();
  };
  std::set<QWidget*> reached;
  // The widget is noted before Tab moves on, so the table the walk starts on counts as reached.
  // Forty presses leave room for more stops than the eight controls checked below.
  for (int press = 0; press < 40; ++press) {
    reached.insert(QApplication::focusWidget());
    key(Qt::Key_Tab);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           window->ACG_DALI_Device, window->Filter_Bars[0]->Search, window->Btn_OK, window->Btn_Cancel,
           window->Btn_SelectAll, window->Btn_ClearAll, window->Btn_Export, window->Btn_Import}) {
    EXPECT_TRUE(reached.count(control)) << control->objectName().toStdString();
  }
  window->ACG_DALI_Device->setFocus();
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_NE(QApplication::focusWidget(), window->ACG_DALI_Device) << "Shift+Tab leaves the table";

  // The focus has just left the table, so this shows that changing the page puts it on the new
  // page's table wherever it was before.
  key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Set_Access);
  EXPECT_EQ(QApplication::focusWidget(), window->ASG);
  key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Functions);
  // Two steps back by two different keys: Ctrl+PgUp from the functions to the rules, then
  // Ctrl+Shift+Tab from the rules to the devices.
  key(Qt::Key_PageUp, Qt::ControlModifier);
  key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Select_Device);
  key(Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), window->ASG);

  key(Qt::Key_End);  // the last column of the row: Mnemonic
  EXPECT_EQ(window->ASG->Current_Col(), dl::kRuleMnemonic);
  // The first letter opens the editor and must not be lost. Without Shift the keys give small
  // letters, hence "walk".
  for (Qt::Key letter : {Qt::Key_W, Qt::Key_A, Qt::Key_L, Qt::Key_K}) key(letter);
  key(Qt::Key_Return);
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 1), "walk");
  // A rule alone in row 1 would not pass OK: undone, and a device ticked with Space.
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 1), "");
  key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), window->ACG_DALI_Device);
  // Toggles the current cell, the Enable box of row 1, which gives OK something to save.
  key(Qt::Key_Space);
  EXPECT_TRUE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 1));

  const QChar ok = Mnemonic_Of(window->Btn_OK->text());
  ASSERT_FALSE(ok.isNull());
  // Turns the small letter into its key code by its distance from 'a': an 'o' would be 14 places
  // on and give Key_O. The letter is read from the caption, so the test holds when the mnemonic
  // changes.
  key(static_cast<Qt::Key>(Qt::Key_A + (ok.unicode() - 'a')), Qt::AltModifier);
  // A mnemonic presses its button as a click that is shown for a moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000)) << ui.boxes.Last_Text();
  EXPECT_EQ(window->result(), QDialog::Accepted);
  Open();
  EXPECT_TRUE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 1)) << "saved";
}

// The window comes back on the page it was left on, with the keyboard on that page's
// table: Space never presses the OK that was used last.
TEST_F(DaliAccessWindowTest, ReopeningOnEachPageAndPressingSpaceChangesNoFile) {
  Open();
  // The page changes from pass to pass, so the window has to remember three different ones.
  for (QWidget* page : {window->TS_Select_Device, window->TS_Set_Access, window->TS_Functions}) {
    Open();
    Show_Page(page);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Closes with OK by way of Space on the button, the case in which a leftover focus on OK would
    // do harm at the next opening.
    QTest::keyClick(window->Btn_OK, Qt::Key_Space);
    ASSERT_FALSE(window->isVisible());
    // Both files joined into one string, so a change in either shows in one comparison.
    const std::string saved = test::Read_File(ui.state.DaliAccessFile) + test::Read_File(ui.state.Dali2AccessFile);
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(window->PC_DALI->currentWidget(), page);
    EXPECT_TRUE(qobject_cast<GridTable*>(QApplication::focusWidget())) << page->objectName().toStdString();
    // Sent to whatever has the focus. On a table it can change a cell at most; on OK it would save
    // and close.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::Read_File(ui.state.DaliAccessFile) + test::Read_File(ui.state.Dali2AccessFile), saved);
    // Drops what Space may have changed in the grid, so the next pass opens on the saved state.
    window->Btn_CancelClick();
  }
}

TEST_F(DaliAccessWindowTest, EscapeInACellEditorEndsTheEditOnlyAndCancelNeverAsks) {
  Open();
  Show_Page(window->TS_Set_Access);
  // The first half sends Escape to the open editor, the second presses Cancel with a changed cell.
  // Neither may bring up the question that Escape on the window asks.
  auto* editor = qobject_cast<QLineEdit*>(test::Open_Editor(*window->ASG, dl::kRuleMnemonic, 1));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "typed");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_THAT(Shown_Texts(), ElementsAre());

  Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "typed");
  Press(window->Btn_Cancel);
  EXPECT_FALSE(window->isVisible());
  EXPECT_THAT(Shown_Texts(), ElementsAre());
}

// Typed but unsaved cells have to survive a change of language: Set_Lang may renew captions,
// headers and hints but must not load the files again.
TEST_F(DaliAccessWindowTest, ALanguageChangeRetextsTheWindowAndKeepsTheCells) {
  Open();
  Press(window->Btn_SelectAll);
  Show_Page(window->TS_Functions);
  Type_Into(*window->ACG, dl::kFunMnemonic, 1, "unsaved");
  const QStringList rules = Snapshot(*window->ASG);
  const QStringList functions = Snapshot(*window->ACG);

  // Changes single strings in the table; nothing on the window moves until Set_Lang is called. The
  // entries stand for a page title, a header, a hint, a device name and the OK caption.
  ui.state.Strings.Set(2557, "Funzioni");
  ui.state.Strings.Set(2544, "Mnemonico");
  ui.state.Strings.Set(2549, "Inserire una descrizione");
  ui.state.Strings.Set(610, "Dispositivo DALI 0");
  ui.state.Strings.Set(602, "Conferma");
  window->Set_Lang();

  EXPECT_EQ(Shown_Text(window->PC_DALI->tabText(2)), "Funzioni");
  EXPECT_EQ(window->ACG->Header(dl::kFunMnemonic), "Mnemonico");
  EXPECT_EQ(window->ACG->Hint(dl::kFunMnemonic), "Inserire una descrizione");
  // The device name is a cell that comes from the string table, so this one does change. That is
  // why the device grid is not compared as a whole; its last tick is checked instead.
  EXPECT_EQ(window->ACG_DALI_Device->Cell(dl::kDevName, 1), "Dispositivo DALI 0");
  EXPECT_EQ(Shown_Text(window->Btn_OK->text()), "Conferma");
  EXPECT_EQ(Shown_Text(window->Btn_DelRow->text()), "Delete Row") << "the row buttons keep their fixed captions";
  EXPECT_EQ(Snapshot(*window->ASG), rules);
  EXPECT_EQ(Snapshot(*window->ACG), functions);
  EXPECT_TRUE(window->ACG_DALI_Device->Checked(dl::kDevEnable, 64));
}

// The window is built at its first showing: a language change before it shows there.
TEST_F(DaliAccessWindowTest, TextsChangedBeforeTheFirstShowingAreTheOnesShown) {
  ui.state.Strings.Set(600, "Accesso DALI");
  ui.state.Strings.Set(2557, "Funzioni");
  ui.state.Strings.Set(610, "Dispositivo DALI 0");
  window->Set_Lang();
  // The title follows at once, while the window has not been shown. The page titles and cells are
  // looked at only after the opening.
  EXPECT_EQ(window->windowTitle(), "Accesso DALI");
  Open();
  EXPECT_EQ(Shown_Text(window->PC_DALI->tabText(2)), "Funzioni");
  EXPECT_EQ(window->ACG_DALI_Device->Cell(dl::kDevName, 1), "Dispositivo DALI 0");
  EXPECT_EQ(window->ACG->Row_Count(), 250);
}

TEST_F(DaliAccessWindowTest, EnterJumpsInTheTablesOnlyWithTheSetting) {
  Open();
  Show_Page(window->TS_Set_Access);
  GridTable& rules = *window->ASG;
  // The setting is switched while the window stays open and has to take effect without a
  // reopening.
  for (const bool jump_on : {true, false}) {
    SCOPED_TRACE(jump_on ? "on" : "off");
    ui.state.EnableJumpFieldTables = jump_on;
    // The last cell of the last row is the hardest case: a jump from there has to wrap round to
    // row 1, and to column 1, as column 0 holds only the row number. Without the setting the
    // current cell stays.
    rules.Set_Current(dl::kRuleMnemonic, 256);
    QTest::keyClick(&rules, Qt::Key_Return);
    EXPECT_EQ(rules.Current_Col(), jump_on ? 1 : dl::kRuleMnemonic);
    EXPECT_EQ(rules.Current_Row(), jump_on ? 1 : 256);
    EXPECT_TRUE(window->isVisible()) << "Enter never presses OK";
  }
}

TEST_F(DaliAccessWindowTest, EachPageShowsItsButtonsRightAfterOkAndCancel) {
  Open();
  // Measured on the device page, where these two buttons follow Cancel. The other pages have to
  // put their own first two buttons at exactly these places.
  const int third_place = window->Btn_SelectAll->x();
  const int fourth_place = window->Btn_ClearAll->x();
  EXPECT_LT(window->Btn_Cancel->x(), third_place);
  EXPECT_FALSE(window->Btn_DelRow->isVisible());
  for (QWidget* page : {window->TS_Set_Access, window->TS_Functions}) {
    Show_Page(page);
    // Showing and hiding buttons only marks the layout as out of date. Activating it moves them
    // now, so that x() gives the new places.
    window->layout()->activate();
    EXPECT_FALSE(window->Btn_SelectAll->isVisible());
    EXPECT_FALSE(window->Btn_ClearAll->isVisible());
    EXPECT_EQ(window->Btn_DelRow->x(), third_place);
    EXPECT_EQ(window->Btn_InsRow->x(), fourth_place);
    EXPECT_LT(window->Btn_InsRow->x(), window->Btn_CopyRow->x());
    EXPECT_LT(window->Btn_CopyRow->x(), window->Btn_PasteRow->x());
  }
}

// Two memories are told apart: a copied function row lives on after Cancel and reopening, a copied
// rule row does not, and pasting without one gives an error and changes nothing.
TEST_F(DaliAccessWindowTest, ThePageStaysAndOnlyTheFunctionRowCopySurvivesReopening) {
  Open();
  Show_Page(window->TS_Set_Access);
  Type_Into(*window->ASG, dl::kRuleMnemonic, 1, "rule");
  Press(window->Btn_CopyRow);
  Show_Page(window->TS_Functions);
  Type_Into(*window->ACG, dl::kFunMnemonic, 1, "function");
  Press(window->Btn_CopyRow);
  Press(window->Btn_Cancel);

  Open();
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Functions);
  EXPECT_TRUE(window->Btn_PasteRow->isVisible());
  // Set_Current takes the column first, then the row. Row 3 is empty, so the paste needs no
  // question.
  window->ACG->Set_Current(1, 3);
  Press(window->Btn_PasteRow);
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 3), "function");
  Show_Page(window->TS_Set_Access);
  window->ASG->Set_Current(1, 3);
  Press(window->Btn_PasteRow);
  EXPECT_EQ(window->ASG->Cell(dl::kRuleMnemonic, 3), "");
  // The only box of the whole test, so the paste of the function row went through without one.
  EXPECT_THAT(Shown_Texts(), ElementsAre("Error!!! Copy a valid row before Paste it"));
}

TEST_F(DaliAccessWindowTest, RowButtonsAskWhereTheyMustAndWorkOnTheCurrentRow) {
  Open();
  Show_Page(window->TS_Set_Access);
  GridTable& rules = *window->ASG;
  Type_Into(rules, dl::kRuleMnemonic, 1, "first");
  Type_Into(rules, dl::kRuleMnemonic, 2, "second");
  // Unticking the copied row gives it a check box state other than the default, so the paste into
  // row 4 shows that Enable is copied along with the texts.
  Click_Cell(rules, dl::kRuleEnable, 1);  // unticked
  rules.Set_Current(dl::kRuleMnemonic, 1);
  Press(window->Btn_CopyRow);

  rules.Set_Current(dl::kRuleMnemonic, 4);
  Press(window->Btn_PasteRow);  // empty row: no question
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 4), "first");
  EXPECT_FALSE(rules.Checked(dl::kRuleEnable, 4));

  rules.Set_Current(dl::kRuleMnemonic, 2);
  Press(window->Btn_PasteRow);  // answered No
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 2), "second");
  // A queued answer serves for one question. The delete further down is therefore answered No
  // again until the next one is queued.
  ui.boxes.answers = {true};
  Press(window->Btn_PasteRow);
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 2), "first");

  rules.Set_Current(dl::kRuleMnemonic, 1);
  // Works without a question, as nothing is lost: the rows from 1 on move down by one. The new row
  // has the default tick, and the numbers in column 0 belong to the places and do not move.
  Press(window->Btn_InsRow);
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 1), "");
  EXPECT_TRUE(rules.Checked(dl::kRuleEnable, 1));
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 2), "first");
  EXPECT_EQ(rules.Cell(0, 2), "2") << "row numbers stay";

  rules.Set_Current(dl::kRuleMnemonic, 2);
  Press(window->Btn_DelRow);  // answered No
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 2), "first");
  ui.boxes.answers = {true};
  Press(window->Btn_DelRow);
  EXPECT_EQ(rules.Cell(dl::kRuleMnemonic, 2), "first") << "row 3 moved up";
  // Deleting frees the last row, which comes back in its default state with Enable ticked.
  EXPECT_TRUE(rules.Checked(dl::kRuleEnable, 256));

  // Two questions for the pastes and two for the deletes, each once refused and once accepted. The
  // paste into the empty row and the insert asked nothing.
  EXPECT_THAT(Shown_Texts(),
              ElementsAre("Row Already used. Do you want to overwrite the values?",
                          "Row Already used. Do you want to overwrite the values?",
                          "Are you sure to delete the Row number 2", "Are you sure to delete the Row number 2"));
  for (const auto& shown : ui.boxes.shown) EXPECT_EQ(shown.kind, Kind::Question);
}

TEST_F(DaliAccessWindowTest, DeviceHeaderMenusSetAWholeColumn) {
  Open();
  GridTable& devices = *window->ACG_DALI_Device;
  const auto captions = [&](int col) {
    QStringList texts;
    for (QAction* action : devices.Header_Menu(col)->actions()) texts.append(action->text());
    return texts;
  };
  // Enable has no header menu; SelectAll and ClearAll do that work for it.
  ASSERT_EQ(devices.Header_Menu(dl::kDevEnable), nullptr);
  EXPECT_EQ(captions(dl::kDevMinMax), Strings({"Select All", "Clear All"}));
  // The captions are "Select All " followed by the texts of the cell list, in the same order. An
  // action's index is thus the index of the choice it sets.
  EXPECT_EQ(captions(dl::kDevRecall), Strings({"Select All None", "Select All Recall Min-Max Level for Switch",
                                               "Select All Recall Old Value Level for Switch"}));
  devices.Header_Menu(dl::kDevMinMax)->actions()[0]->trigger();
  devices.Header_Menu(dl::kDevRecall)->actions()[1]->trigger();
  for (int row = 1; row <= 64; ++row) {
    EXPECT_TRUE(devices.Checked(dl::kDevMinMax, row));
    EXPECT_EQ(devices.Cell(dl::kDevRecall, row), "Recall Min-Max Level for Switch");
    // A header menu changes its own column and no other: the devices stay disabled.
    EXPECT_FALSE(devices.Checked(dl::kDevEnable, row));
  }
  devices.Header_Menu(dl::kDevMinMax)->actions()[1]->trigger();
  EXPECT_FALSE(devices.Checked(dl::kDevMinMax, 10));
}

// One input that OK must refuse. fill receives the rule grid first and the function grid second,
// and message is the complete text of the one box expected.
struct RefusalCase {
  const char* name;
  std::function<void(GridTable& rules, GridTable& functions)> fill;
  std::string message;
};

TEST_F(DaliAccessWindowTest, AFailedCheckShowsItsMessageKeepsTheWindowOpenAndSavesNothing) {
  const RefusalCase cases[] = {
      {"function without condition",
       [](GridTable&, GridTable& functions) { functions.Set_Cell(dl::kFunFunction, 1, "Dim Up"); },
       "Functions - Error Row 1!! Condition cannot be empty"},
      {"sensor of a device type",
       [](GridTable& rules, GridTable&) {
         rules.Set_Cell(dl::kRuleDevSen, 1, "Sensor");
         rules.Set_Cell(dl::kRuleType, 1, "Dimmer");
       },
       "Set Access - Error Row 1!! The Type selected is not compatible with the Sensor"},
      {"functions are checked first",
       [](GridTable& rules, GridTable& functions) {
         // Three faults at once: an incomplete rule 1, an incomplete function 2 and a bad value in
         // function 1. Only the last is reported, so functions are checked before rules and rows
         // from the top, whatever the order they were filled in.
         rules.Set_Cell(dl::kRuleDevSen, 1, "Sensor");
         functions.Set_Cell(dl::kFunFunction, 2, "Dim Up");
         functions.Set_Cell(dl::kFunFunction, 1, "Dim Up");
         functions.Set_Cell(dl::kFunCondition, 1, "No Condition");
         functions.Set_Cell(dl::kFunValue, 1, "abc");
       },
       "Functions - Error Row 1!! Value must be a valid float value"},
      {"brightness past 255",
       [](GridTable&, GridTable& functions) {
         // Everything before the brightness is valid, so the check gets as far as that cell; 300
         // lies past the upper limit of 255.
         functions.Set_Cell(dl::kFunFunction, 1, "Dim Up");
         functions.Set_Cell(dl::kFunCondition, 1, "No Condition");
         functions.Set_Cell(dl::kFunValue, 1, "5");
         functions.Set_Cell(dl::kFunBrightness, 1, "300");
       },
       "Functions - Error Row 1!! Brightness must be empty or a whole number between 0 and 255"},
  };
  // Opening loads a project that has no DALI files yet, and Cancel at the end drops the cells, so
  // no case sees the cells of the one before.
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.shown.clear();
    Open();
    c.fill(*window->ASG, *window->ACG);
    Press(window->Btn_OK);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.shown[0].kind, Kind::Error);
    EXPECT_EQ(ui.boxes.shown[0].text, c.message);
    EXPECT_TRUE(window->isVisible());
    // Neither file may appear: all checks come before the first write, so a refusal cannot leave
    // one file saved without the other.
    EXPECT_FALSE(std::filesystem::exists(ui.state.DaliAccessFile));
    EXPECT_FALSE(std::filesystem::exists(ui.state.Dali2AccessFile));
    Press(window->Btn_Cancel);
  }
}

TEST_F(DaliAccessWindowTest, AFailedCheckOnAnotherPageShowsThatPageWithTheCellFocused) {
  Open();
  Show_Page(window->TS_Select_Device);
  window->ASG->Set_Cell(dl::kRuleDevSen, 1, "Sensor");
  window->ASG->Set_Cell(dl::kRuleType, 1, "Dimmer");
  // Puts the current cell well away from the fault, so finding row 1 and the Type column below can
  // only be the work of OK.
  window->ASG->Set_Current(dl::kRuleMnemonic, 7);
  Press(window->Btn_OK);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Set_Access);
  EXPECT_TRUE(window->ASG->hasFocus());
  EXPECT_EQ(window->ASG->Current_Row(), 1);
  EXPECT_EQ(window->ASG->Current_Col(), dl::kRuleType);

  // From the rule page to a function that fails (the rule row emptied whole: a Type
  // left without Dev/Sen would be a row that is not saved).
  window->ASG->Set_Cell(dl::kRuleDevSen, 1, "");
  window->ASG->Set_Cell(dl::kRuleType, 1, "");
  window->ACG->Set_Cell(dl::kFunFunction, 1, "Dim Up");
  Press(window->Btn_OK);
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Functions);
  EXPECT_TRUE(window->ACG->hasFocus());
  EXPECT_EQ(window->ACG->Current_Row(), 1);
}

TEST_F(DaliAccessWindowTest, AFailedSaveIsShownAndTheWindowStaysOpen) {
  Open();
  // Made after the opening, so that loading is not disturbed and only the save fails. The empty
  // tables pass the checks, which lets OK reach the writing.
  std::filesystem::create_directories(ui.state.DaliAccessFile);  // a folder where the file should go
  Press(window->Btn_OK);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].kind, Kind::Error);
  EXPECT_FALSE(ui.boxes.shown[0].text.empty());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(DaliAccessWindowTest, AFileThatIsNotXmlIsReportedAndTheWindowClosesWithoutSaving) {
  // Cut off inside a tag, so it cannot be parsed. The window must give up instead of showing empty
  // tables, since an OK on those would write over the file.
  test::Write_File(ui.state.Dali2AccessFile, "<DALI2_Access><broken");
  window->open();  // modal, as the main window runs it
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].kind, Kind::Error);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
  // The damaged file keeps its bytes and the other file is not created, so the user can still
  // repair it by hand.
  EXPECT_EQ(test::Read_File(ui.state.Dali2AccessFile), "<DALI2_Access><broken");
  EXPECT_FALSE(std::filesystem::exists(ui.state.DaliAccessFile));
}

// The function cells of the compiled rule entries, and the compiled function
// entries they name, without the Next Function byte (which a delete may clear).
struct CompiledTargets {
  std::vector<int> rule_functions;
  std::vector<std::vector<std::uint8_t>> functions;
};
CompiledTargets Compile_Targets(const ProgramState& state) {
  const Result<image::BankImages> compiled =
      image::Compile_Configuration({state.ParGenFile, state.DaliAccessFile, state.Dali2AccessFile});
  // An EXPECT, since an ASSERT cannot be used in a function that returns a value. The explicit
  // return after it keeps a failed result from being read.
  EXPECT_TRUE(compiled.ok()) << compiled.message();
  if (!compiled) return {};
  const image::BankImages& images = *compiled;
  CompiledTargets targets;
  constexpr size_t kRuleEntry = 20;
  constexpr size_t kFunctionTable = 5120;
  constexpr size_t kFunctionEntry = 12;
  // Stops at the first rule entry that names function 0. It therefore counts on rules that stand
  // without a gap from entry 0 and each use a function.
  for (size_t rule = 0; images.Bank[rule * kRuleEntry + 16] != 0; ++rule) {
    const int function = images.Bank[rule * kRuleEntry + 16];
    targets.rule_functions.push_back(function);
    // Function 3, for example, starts at 5120 + 3 * 12 = 5156. The copy then skips the first byte,
    // Next Function, and takes the other 11.
    const size_t entry = kFunctionTable + static_cast<size_t>(function) * kFunctionEntry;
    targets.functions.push_back(Bytes(images.Bank, entry + 1, kFunctionEntry - 1));
  }
  return targets;
}

// A third function rule and a second sensor rule that uses it.
void Enter_Third_Function_And_Its_Rule(GridTable& acg, GridTable& asg) {
  // Written straight into the cells, without lists or editors, so neither page has to be shown for
  // it.
  acg.Set_Cell(dl::kFunFunction, 3, "Toggle");
  acg.Set_Cell(dl::kFunCondition, 3, "No Condition");
  acg.Set_Cell(dl::kFunValue, 3, "3");
  acg.Set_Cell(dl::kFunChannel, 3, "DALI Channel 9");
  acg.Set_Cell(dl::kFunMnemonic, 3, "Third");
  const char* rule[] = {"Sensor", "Occupancy Sensor", "6", "0", "7", "1000", "5000", "3 - Third", "11", "1", "r2"};
  // The texts stand in column order from Dev/Sen to Mnemonic, 11 in all, and the index is the
  // column less that of Dev/Sen. "3 - Third" has to agree with the function row filled above.
  for (int col = dl::kRuleDevSen; col < dl::kRuleColumnCount; ++col) asg.Set_Cell(col, 2, rule[col - dl::kRuleDevSen]);
}

// Insert in the middle leaves an empty row that OK refuses; deleting a function that
// is referred to asks, and the references keep naming the same functions.
TEST_F(DaliAccessWindowTest, RowEditingLosesNothingAndKeepsEveryReferenceOnItsFunction) {
  Open();
  Show_Page(window->TS_Functions);
  GridTable& functions = *window->ACG;
  GridTable& rules = *window->ASG;
  Enter_Function_Rules(functions);
  Show_Page(window->TS_Set_Access);
  Enter_Sensor_Rule(rules);
  // Now function 1 goes on to 2, rule 1 uses function 1 and rule 2 uses function 3: one reference
  // of each kind lies past the place where rows are inserted and deleted.
  Enter_Third_Function_And_Its_Rule(functions, rules);
  Show_Page(window->TS_Functions);

  functions.Set_Current(dl::kFunMnemonic, 2);
  // Moves functions 2 and 3 to rows 3 and 4. The references are numbers, so each one past the
  // insertion has to grow by one with its target: 2 becomes 3, and "3 - Third" becomes "4 -
  // Third".
  Press(window->Btn_InsRow);
  EXPECT_EQ(functions.Cell(dl::kFunMnemonic, 3), "Level");
  EXPECT_EQ(functions.Cell(dl::kFunNextFunction, 1), "3") << "function 1 still goes on to Level";
  EXPECT_EQ(rules.Cell(dl::kRuleFunction, 2), "4 - Third");
  Press(window->Btn_OK);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.Last_Text(), "Functions - Error Row 2!! Function is empty but rows after it are filled: those "
                                  "rows would be neither saved nor compiled");
  EXPECT_FALSE(std::filesystem::exists(ui.state.Dali2AccessFile));
  // The refused OK leads to the empty row, and the delete below works on that current row.
  EXPECT_EQ(functions.Current_Row(), 2);

  ui.boxes.answers = {true};
  Press(window->Btn_DelRow);  // the empty row: nothing refers to it
  EXPECT_EQ(ui.boxes.Last_Text(), "Are you sure to delete the Row number 2");
  EXPECT_EQ(functions.Cell(dl::kFunNextFunction, 1), "2");
  EXPECT_EQ(rules.Cell(dl::kRuleFunction, 2), "3 - Third");
  ui.boxes.shown.clear();
  Press(window->Btn_OK);
  ASSERT_THAT(Shown_Texts(), ElementsAre());
  const CompiledTargets before = Compile_Targets(ui.state);
  // Rule 1 names function 1 and rule 2 function 3, the state before any insert, so inserting and
  // deleting an empty row left no trace in the references.
  ASSERT_EQ(before.rule_functions, (std::vector<int>{1, 3}));

  Open();
  Show_Page(window->TS_Functions);
  window->ACG->Set_Current(dl::kFunMnemonic, 2);
  Press(window->Btn_DelRow);  // answered No: nothing changes
  EXPECT_EQ(ui.boxes.Last_Text(), "Function 2 is referred to by:\nFunctions row 1\n"
                                  "Delete the function and clear these references?");
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 2), "Level");
  ui.boxes.answers = {true};
  Press(window->Btn_DelRow);
  EXPECT_EQ(window->ACG->Cell(dl::kFunMnemonic, 2), "Third");
  // The reference to the deleted function is cleared, not moved on to the row that took its place;
  // otherwise function 1 would now run "Third".
  EXPECT_EQ(window->ACG->Cell(dl::kFunNextFunction, 1), "");
  EXPECT_EQ(window->ASG->Cell(dl::kRuleFunction, 2), "2 - Third");
  ui.boxes.shown.clear();
  Press(window->Btn_OK);
  ASSERT_THAT(Shown_Texts(), ElementsAre());
  const CompiledTargets after = Compile_Targets(ui.state);
  EXPECT_EQ(after.rule_functions, (std::vector<int>{1, 2}));
  // The numbers went from 1 and 3 to 1 and 2, yet the entries they lead to hold the same 11 bytes.
  // The Next Function byte is left out of them because clearing it was intended.
  EXPECT_EQ(after.functions, before.functions) << "each rule still runs the function it ran";
}

// An insert pushes the last row out of the table, so it is refused while row 256 holds as little
// as a mnemonic.
TEST_F(DaliAccessWindowTest, InsertIsRefusedWhileTheLastRowHoldsAnything) {
  Open();
  Show_Page(window->TS_Set_Access);
  GridTable& rules = *window->ASG;
  rules.Set_Cell(dl::kRuleMnemonic, 1, "first");
  rules.Set_Cell(dl::kRuleMnemonic, 256, "last");
  // The whole grid is kept for the comparison, since a refusal must come before any row has moved.
  const QStringList cells = Snapshot(rules);
  rules.Set_Current(dl::kRuleMnemonic, 1);
  Press(window->Btn_InsRow);
  EXPECT_THAT(Shown_Texts(), ElementsAre("Error!!! The last row holds data: delete it or move it before inserting a row"));
  EXPECT_EQ(ui.boxes.shown[0].kind, Kind::Error);
  EXPECT_EQ(Snapshot(rules), cells);
}

// The panel lists every problem of the two tables as the cells change, hides while
// there is none, and a double-click on a problem, or Enter, goes to its cell.
TEST_F(DaliAccessWindowTest, ProblemsPanelFollowsTheCellsAndLeadsToThem) {
  Open();
  EXPECT_FALSE(window->LV_Problems->isVisible());
  Show_Page(window->TS_Set_Access);
  // Two faults in an otherwise full rule: channel 64 is one past the limit, and "x" is no number
  // at all for the position.
  const char* rule[] = {"Sensor", "Occupancy Sensor", "64", "0", "7", "1000", "5000", "0 - None", "x", "1", "r"};
  for (int col = dl::kRuleDevSen; col < dl::kRuleColumnCount; ++col) {
    window->ASG->Set_Cell(col, 1, rule[col - dl::kRuleDevSen]);
  }
  // The panel is read only after the events have run, when all cells of the row are in place and
  // its list has caught up with them.
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->LV_Problems->isVisible());
  QStringList texts;
  for (int i = 0; i < window->LV_Problems->topLevelItemCount(); ++i) {
    texts.append(window->LV_Problems->topLevelItem(i)->text(2));
  }
  // Both problems of the row are listed, in column order, where OK would stop at the first. Text
  // column 2 of the list is the message, 0 the kind and 1 the row.
  EXPECT_EQ(texts, Strings({"Set Access - Error Row 1!! Channel Number Must be Between 0 and 63",
                            "Set Access - Error Row 1!! Position Must be Between 0 and 1440"}));
  EXPECT_EQ(window->LV_Problems->topLevelItem(0)->text(0), "Error");
  EXPECT_EQ(window->LV_Problems->topLevelItem(0)->text(1), "1");

  // Leaves the page with the problem, so that the double-click has to change the page as well as
  // the cell.
  Show_Page(window->TS_Select_Device);
  QTreeWidgetItem* position = window->LV_Problems->topLevelItem(1);
  const QRect place = window->LV_Problems->visualItemRect(position);
  // A view takes a double-click on the item it was pressed on.
  QTest::mouseClick(window->LV_Problems->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  QTest::mouseDClick(window->LV_Problems->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Set_Access);
  EXPECT_EQ(window->ASG->Current_Col(), dl::kRulePosition);
  EXPECT_EQ(window->ASG->Current_Row(), 1);

  // From the keyboard alone: the list, the first problem, Enter; the table takes the keys.
  Show_Page(window->TS_Functions);
  window->LV_Problems->setFocus(Qt::TabFocusReason);
  // With no current item, Down starts at the first problem and not at the one chosen by the mouse
  // above.
  window->LV_Problems->setCurrentItem(nullptr);
  QTest::keyClick(window->LV_Problems, Qt::Key_Down);
  ASSERT_EQ(window->LV_Problems->currentItem(), window->LV_Problems->topLevelItem(0));
  QTest::keyClick(window->LV_Problems, Qt::Key_Return);
  EXPECT_EQ(window->PC_DALI->currentWidget(), window->TS_Set_Access);
  EXPECT_EQ(window->ASG->Current_Col(), dl::kRuleChNumber);
  EXPECT_EQ(window->ASG->Current_Row(), 1);
  // Asks the window for its focus widget, not the application, so the check does not need the
  // window to be active.
  EXPECT_EQ(window->focusWidget(), window->ASG);

  // Both cells are put right, and only then are the events run: the panel has to hide by itself,
  // without a press of OK.
  window->ASG->Set_Cell(dl::kRuleChNumber, 1, "5");
  window->ASG->Set_Cell(dl::kRulePosition, 1, "10");
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->LV_Problems->isVisible());
}

}  // namespace
}  // namespace qm::ui
