/*
 * Drives a real parameter window through clicks, keys and direct control changes, then checks its
 * controls, the message boxes it raised and the bytes of ParGen.xml. A global environment creates
 * the QApplication before the first test, because the fixture holds the window as a member. Each
 * test gets its own context and window. It usually calls Open(), acts on the controls, and reads
 * the recorded boxes back from the context, which answers questions from a queue instead of
 * showing them. The path in ctx.state.ParGenFile ties the steps together: the window loads from it
 * when shown and writes to it on OK.
 */
#include "ui/par_gen_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <fstream>
#include <iterator>
#include <string>

#include "core/i18n/language_file.h"
#include "support/file_bytes.h"
#include "support/ui_context.h"
#include "ui/keyboard_access.h"

namespace qm::ui {
namespace {

using test::RecordingBoxes;

// The one QApplication of the program, gone before the exit handlers run: Qt's own
// statics must not outlive it.
class QtApplicationEnvironment : public testing::Environment {
 public:
  // Runs inside RUN_ALL_TESTS before the first test, so the application exists before a fixture
  // constructs its window; Qt aborts when a widget is created without one.
  void SetUp() override { application_ = new QApplication(argc_, argv_); }
  void TearDown() override { delete application_; }

 private:
  // QApplication takes argc by reference and keeps using argv, so both are members that live as
  // long as the application rather than locals of SetUp.
  int argc_ = 1;
  // The name has 19 characters and the terminating null makes 20, so a longer name needs a larger
  // array. It is a writable array because argv takes char*, not const char*.
  char name_[20] = "par_gen_window_test";
  char* argv_[2] = {name_, nullptr};
  QApplication* application_ = nullptr;
};

// The initializer registers the environment during static initialization, ahead of RUN_ALL_TESTS.
// Googletest owns the object and deletes it, so this pointer must not be deleted; it exists only
// to give the call a place to run.
[[maybe_unused]] testing::Environment* const kQtApplication =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Every UI text is "T" followed by its index, so that a test sees which text was used.
std::string Marker(int index) { return "T" + std::to_string(index); }

// Holds one window and its context per test, plus helpers to open the window, type into it and
// read the recorded messages.
class ParGenWindowTest : public testing::Test {
 protected:
  // The window member is already constructed when this body runs. The markers and the path
  // therefore reach only what the window looks up later, such as a message on a click or the file
  // at the next showing.
  ParGenWindowTest() {
    for (int i = 0; i < UiStrings::Lang_Str_Count; ++i) ctx.state.Strings.Set(i, Marker(i));
    ctx.state.ParGenFile = ctx.workspace.Root() / "ParGen.xml";
  }

  // One opening of the window, as the main window's exec() does it, made the active window.
  void Open() {
    // Activation is asynchronous, and without an active window there is no focus widget for key
    // tests. A failed ASSERT here leaves only Open(), so the calling test still goes on.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Types `keys` one by one into whichever control has the keyboard focus.
  void Type(const QString& keys) {
    // The focus widget is looked up again for each key, because a key may itself move the focus,
    // as "." does between the octets.
    for (const QChar key : keys) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      // toLatin1() yields a null character for anything outside Latin-1, so `keys` must stay
      // within that set.
      QTest::keyClick(focused, key.toLatin1());
    }
  }

  // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
  // the file closed before the caller goes on. Binary mode stops newline translation, which
  // matters for the byte comparisons; existing content is replaced.
  void Write_File(const std::string& bytes) { std::ofstream(ctx.state.ParGenFile, std::ios::binary) << bytes; }

  // Returns the texts in the order the boxes appeared, counted from the last time the test cleared
  // the record.
  std::vector<std::string> Shown_Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ctx.boxes.shown) texts.push_back(shown.text);
    return texts;
  }

  // Declared before the window, which is built from ctx.context: members are constructed in this
  // order and destroyed in reverse, so the context outlives the window.
  test::UiTestContext ctx;
  TFParGen window{ctx.context};
};

TEST_F(ParGenWindowTest, OpensWithTheFallbacksWhenTheFileIsMissing) {
  Open();
  EXPECT_EQ(window.Values(), ParGenValues());
  EXPECT_EQ(window.CB_Serial_Baud->currentText(), "115200");
  // Filling the controls while opening must not count as a change by the user, or Cancel would ask
  // about an untouched window.
  EXPECT_FALSE(window.Is_Change);
  EXPECT_TRUE(ctx.boxes.shown.empty());
}

// Every check is reported in turn, first failure first, while the window stays open and
// keeps the input; only when all pass is the file written and the window closed with OK.
TEST_F(ParGenWindowTest, OkReportsTheFirstFailingCheckUntilEveryCheckPasses) {
  Open();
  // Gateway octets are checked only while this box is ticked, and the list below expects their
  // four messages too.
  window.CB_ModTCPs_EN_GAT->setChecked(true);
  std::vector<QLineEdit*> in_order;
  for (auto* octets : {&window.E_IP, &window.E_SM, &window.E_GAT})
    in_order.insert(in_order.end(), octets->begin(), octets->end());
  in_order.push_back(window.E_DALI_Console_Port);
  in_order.push_back(window.E_Serial_ID_Board);
  // Paired by position with in_order: four octets each for address, mask and gateway, then console
  // port and board ID, fourteen in all. Index 4 is E_SM[0] and expects text 473.
  const int messages[] = {469, 470, 471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 466, 1854};
  for (QLineEdit* edit : in_order) edit->setText("");

  // At step i the fields before i hold "1" and the rest are still empty, so field i is the first
  // one that can fail. Filling it at the end of the step moves the failure on to the next field.
  for (size_t i = 0; i < in_order.size(); ++i) {
    QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
    ASSERT_EQ(ctx.boxes.Last_Text(), Marker(messages[i])) << i;
    EXPECT_EQ(ctx.boxes.shown.back().kind, RecordingBoxes::Shown::Kind::Error);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(in_order[i]->text().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(ctx.state.ParGenFile));
    in_order[i]->setText("1");
  }
  // The fifteenth click finds nothing to report, so the box count stays at fourteen.
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  EXPECT_EQ(ctx.boxes.shown.size(), in_order.size());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::exists(ctx.state.ParGenFile));
}

// With the gateway box unticked, even "abc" passes OK and is written to the file as it stands.
TEST_F(ParGenWindowTest, GatewayOctetsAreNotCheckedWhileTheGatewayIsUnused) {
  Open();
  window.E_GAT[0]->setText("abc");
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  EXPECT_TRUE(ctx.boxes.shown.empty());
  EXPECT_THAT(test::Read_File(ctx.state.ParGenFile), testing::HasSubstr("<MTCPs_GAT1>abc</MTCPs_GAT1>"));
}

TEST_F(ParGenWindowTest, DotMovesAlongTheOctetChainAndIsNeverTyped) {
  Open();
  // The focus reason matters: QLineEdit selects its whole text on Tab focus, so "10" replaces the
  // fallback. With another reason the digits would be inserted into the old text.
  window.E_IP[0]->setFocus(Qt::TabFocusReason);
  // Each edit reached is selected whole, so the digits replace the fallbacks.
  Type("10.1.2.3.255.255.0.0.172.16.0.1.");
  const auto texts = [](const std::array<QLineEdit*, 4>& edits) {
    return std::vector<QString>{edits[0]->text(), edits[1]->text(), edits[2]->text(), edits[3]->text()};
  };
  EXPECT_THAT(texts(window.E_IP), testing::ElementsAre("10", "1", "2", "3"));
  EXPECT_THAT(texts(window.E_SM), testing::ElementsAre("255", "255", "0", "0"));
  EXPECT_THAT(texts(window.E_GAT), testing::ElementsAre("172", "16", "0", "1"));
  // Typing gateway octets does not tick the box that enables the gateway.
  EXPECT_FALSE(window.CB_ModTCPs_EN_GAT->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), window.E_GAT[3]);  // the last "." leaves the focus where it is
  EXPECT_TRUE(window.Is_Change);
}

// Only the dot is taken as a move to the next octet; a letter and a comma go into the edit as
// typed, and the focus stays.
TEST_F(ParGenWindowTest, OtherKeysReachTheOctetEdits) {
  Open();
  window.E_IP[1]->setFocus(Qt::TabFocusReason);
  Type("a,5");
  EXPECT_EQ(window.E_IP[1]->text(), "a,5");
  EXPECT_EQ(QApplication::focusWidget(), window.E_IP[1]);
}

TEST_F(ParGenWindowTest, LayoutFollowsTheGroupsAndTheirState) {
  Open();
  // Reads the fold flags at each call, so the same checks serve every combination. With all three
  // groups folded, Serial spans y 70 to 96, DALI 102 to 128 and Ethernet 134 to 160, which puts
  // the buttons at 173 and the window height at 214.
  const auto check_layout = [&] {
    const QRect serial = window.GB_Serial->geometry();
    const QRect dali = window.GB_DALI->geometry();
    const QRect ethernet = window.GB_Modbus_TCP_Slave->geometry();
    // Uses y + height because QRect::bottom() is one less for historical reasons, which would
    // shift each expected gap by a pixel.
    const auto bottom = [](const QRect& r) { return r.y() + r.height(); };
    const auto widget_bottom = [](const QWidget* w) { return w->y() + w->height(); };
    EXPECT_EQ(serial.topLeft(), QPoint(8, 70));
    // An open group ends 15 pixels below its lowest control; a folded one keeps a fixed 26 pixels.
    // The other two groups follow the same rule with their own lowest control.
    EXPECT_EQ(serial.height(), window.GB_Serial_Visible ? widget_bottom(window.E_Serial_ID_Board) + 15 : 26);
    EXPECT_EQ(dali.topLeft(), QPoint(8, bottom(serial) + 6));
    EXPECT_EQ(dali.height(), window.GB_DALI_Visible ? widget_bottom(window.CB_DALI_En_DALI2) + 15 : 26);
    EXPECT_EQ(ethernet.topLeft(), QPoint(8, bottom(dali) + 6));
    EXPECT_EQ(ethernet.height(), window.GB_Modbus_TCP_Slave_Visible ? widget_bottom(window.E_GAT[3]) + 15 : 26);
    EXPECT_EQ(window.Btn_OK->y(), bottom(ethernet) + 13);
    EXPECT_EQ(window.Btn_Cancel->y(), window.Btn_OK->y());
    EXPECT_LT(window.Btn_OK->x() + window.Btn_OK->width(), window.Btn_Cancel->x());
    EXPECT_EQ(window.size(), QSize(312, bottom(ethernet) + 54));
  };
  EXPECT_EQ(window.CB_DALI_Disable_Scan->pos(), QPoint(16, 58));
  EXPECT_EQ(window.CB_DALI_En_DALI2->pos(), QPoint(16, 92));
  check_layout();
  QTest::mouseClick(window.Btn_DALI_Collapse, Qt::LeftButton);
  EXPECT_FALSE(window.GB_DALI_Visible);
  check_layout();
  QTest::mouseClick(window.Btn_Serial_Collapse, Qt::LeftButton);
  QTest::mouseClick(window.Btn_Modbus_TCP_Slave_Collapse, Qt::LeftButton);
  check_layout();
  // Opens the middle group between two folded ones, so the group and buttons below it have to move
  // down again.
  QTest::mouseClick(window.Btn_DALI_Expande, Qt::LeftButton);
  check_layout();
}

// By keys alone: Space on a group's fold button folds it, the focus stays on the button
// that takes its place, and Tab never lands on a control the folded group hides.
TEST_F(ParGenWindowTest, FoldingByKeysKeepsTheFocusWhereTheEyeIs) {
  Open();
  window.Btn_Serial_Collapse->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window.Btn_Serial_Collapse, Qt::Key_Space);
  EXPECT_FALSE(window.GB_Serial_Visible);
  EXPECT_EQ(QApplication::focusWidget(), window.Btn_Serial_Expande);
  // Kept in window coordinates, because a control and the group may have different parents and
  // their own geometries could not be compared.
  const QRect folded(window.GB_Serial->mapTo(&window, QPoint(0, 0)), window.GB_Serial->size());
  // Each Tab goes to whichever control has the focus at that moment, so the loop walks the real
  // tab order. Stops outside the Serial group are skipped; a stop inside it must lie within the
  // folded rectangle.
  for (int step = 0; step < 30; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    if (!window.GB_Serial->isAncestorOf(focused)) continue;
    const QRect where(focused->mapTo(&window, QPoint(0, 0)), focused->size());
    EXPECT_TRUE(folded.contains(where)) << focused->objectName().toStdString() << " is hidden by the folded group";
  }
  // After thirty Tabs the focus may be anywhere, so it is put back on the unfold button before
  // Space is pressed.
  window.Btn_Serial_Expande->setFocus(Qt::TabFocusReason);
  QTest::keyClick(window.Btn_Serial_Expande, Qt::Key_Space);
  EXPECT_TRUE(window.GB_Serial_Visible);
  EXPECT_EQ(QApplication::focusWidget(), window.Btn_Serial_Collapse);
  EXPECT_TRUE(window.E_Serial_ID_Board->isVisible());
}

TEST_F(ParGenWindowTest, CollapsedGroupStaysCollapsedAtTheNextOpening) {
  Open();
  QTest::mouseClick(window.Btn_Serial_Collapse, Qt::LeftButton);
  // Only hides the window. The same object is shown again, so the fold state has to survive in it
  // and must not be reset by the opening.
  window.close();
  Open();
  EXPECT_FALSE(window.GB_Serial_Visible);
  EXPECT_EQ(window.GB_Serial->height(), 26);
  EXPECT_FALSE(window.L_Serial_Serial->isVisible());
  EXPECT_FALSE(window.CB_Serial_Serial->isVisible());
  EXPECT_FALSE(window.Btn_Serial_Collapse->isVisible());
  EXPECT_TRUE(window.Btn_Serial_Expande->isVisible());
  // The two fold buttons share one place and just one of them is visible, so a second click at the
  // same spot undoes the first.
  EXPECT_EQ(window.Btn_Serial_Expande->geometry(), window.Btn_Serial_Collapse->geometry());
  EXPECT_TRUE(window.GB_DALI_Visible);

  QTest::mouseClick(window.Btn_Serial_Expande, Qt::LeftButton);
  EXPECT_TRUE(window.GB_Serial_Visible);
  EXPECT_TRUE(window.CB_Serial_Serial->isVisible());
  EXPECT_TRUE(window.Btn_Serial_Collapse->isVisible());
  EXPECT_FALSE(window.Btn_Serial_Expande->isVisible());
  EXPECT_GT(window.GB_Serial->height(), 26);
}

// The title-bar close, as the window system delivers it.
void Close_From_Title_Bar(QWidget& window) {
  // A close event counts as spontaneous when it comes from the window system.
  // QCoreApplication::sendEvent() would clear that flag, hence the direct call to notify(), which
  // leaves it set.
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QApplication::instance()->notify(&window, &close);
  // Lets events queued by the close run before the caller checks the result.
  QCoreApplication::processEvents();
}

TEST_F(ParGenWindowTest, CancelAsksOnlyAfterAChange) {
  // One way of leaving the window: `touch` changes it, `how` leaves it, and `answers` is the queue
  // for the question, where true is Yes and false is No. `asks` and `closes` are the expected
  // outcome.
  struct Case {
    const char* what;
    std::function<void(TFParGen&)> touch;
    std::deque<bool> answers;
    bool asks;
    bool closes;
    enum How { Button, Escape, TitleBar } how = Button;  // Escape and the title-bar close are Cancel
  };
  const Case cases[] = {
      {"untouched", [](TFParGen&) {}, {}, false, true},
      {"check box changed and changed back, No",
       [](TFParGen& w) {
         // Two clicks restore the original state, yet the question is still expected: a change is
         // remembered as such, not found by comparing values.
         w.CB_DALI_En_DALI2->click();
         w.CB_DALI_En_DALI2->click();
       },
       {false},
       true,
       false},
      {"edit changed, Yes", [](TFParGen& w) { w.E_IP[0]->setText("1"); }, {true}, true, true},
      {"list changed, Yes", [](TFParGen& w) { w.CB_Serial_Parity->setCurrentIndex(2); }, {true}, true, true},
      {"Escape untouched", [](TFParGen&) {}, {}, false, true, Case::Escape},
      {"Escape after a change, No", [](TFParGen& w) { w.E_SM[3]->setText("1"); }, {false}, true, false, Case::Escape},
      {"title-bar close untouched", [](TFParGen&) {}, {}, false, true, Case::TitleBar},
      {"title-bar close after typing, No", [](TFParGen& w) { QTest::keyClicks(w.E_Serial_ID_Board, "7"); }, {false},
       true, false, Case::TitleBar},
      {"title-bar close after a change, Yes", [](TFParGen& w) { w.CB_DALI_Disable_Scan->click(); }, {true}, true,
       true, Case::TitleBar},
  };
  // All cases share one window. An untouched case that follows a changed one expects no question,
  // so each opening has to clear the change mark.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.boxes.shown.clear();
    ctx.boxes.answers = c.answers;
    Open();
    c.touch(window);
    if (c.how == Case::Escape) {
      QTest::keyClick(&window, Qt::Key_Escape);
    } else if (c.how == Case::TitleBar) {
      Close_From_Title_Bar(window);
    } else {
      QTest::mouseClick(window.Btn_Cancel, Qt::LeftButton);
    }
    EXPECT_EQ(Shown_Texts(), c.asks ? std::vector<std::string>{Marker(424)} : std::vector<std::string>{});
    if (c.asks) {
      EXPECT_EQ(ctx.boxes.shown.back().kind, RecordingBoxes::Shown::Kind::Question);
    }
    EXPECT_EQ(window.isVisible(), !c.closes);
    if (c.closes) {
      EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    // A case answered with No leaves the window visible. Closing it here, which asks nothing,
    // makes the next Open() a fresh showing that loads the values again.
    window.close();
    EXPECT_FALSE(std::filesystem::exists(ctx.state.ParGenFile));
  }
}

// The program's own close (at its end) asks nothing.
TEST_F(ParGenWindowTest, TheProgramsOwnCloseDiscardsWithoutAsking) {
  Open();
  window.E_IP[0]->setText("1");
  // QWidget::close() sends a close event that is not spontaneous, which is what sets it apart from
  // Close_From_Title_Bar.
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_TRUE(ctx.boxes.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(ctx.state.ParGenFile));
}

// OK rewrites the twenty values in place and keeps what the window does not show.
TEST_F(ParGenWindowTest, OkKeepsElementsAndAttributesTheWindowDoesNotShow) {
  // Covers three things the window does not show: a root attribute, an element of its own and an
  // attribute on an element it does rewrite. The comment after the root carries an older version.
  Write_File("<Par_Gen Profile=\"site\"><MODBUS_TIMEOUT>300</MODBUS_TIMEOUT><MTCPs_IP1 Note=\"n\">10</MTCPs_IP1>"
             "</Par_Gen><!--SW_VERSION = 1.0-->");
  Open();
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  ASSERT_FALSE(window.isVisible()) << ctx.boxes.Last_Text();
  const std::string saved = test::Read_File(ctx.state.ParGenFile);
  // MTCPs_IP2 was absent from the file, so it is added after MTCPs_IP1 with its fallback 168,
  // while the existing elements keep their places.
  EXPECT_TRUE(saved.starts_with("<Par_Gen Profile=\"site\"><MODBUS_TIMEOUT>300</MODBUS_TIMEOUT>"
                                "<MTCPs_IP1 Note=\"n\">10</MTCPs_IP1><MTCPs_IP2>168</MTCPs_IP2>"))
      << saved;
  // The version comment is replaced, not followed by a second one: 1.0 becomes 1.105.
  EXPECT_TRUE(saved.ends_with("</Par_Gen><!--SW_VERSION = 1.105-->")) << saved;
}

TEST_F(ParGenWindowTest, SavedValuesAreShownAtTheNextOpening) {
  Open();
  // "007" and "+0" pass the octet check and must come back exactly as typed, so the values are
  // stored as text and not normalized. 247 is the highest board ID accepted.
  ParGenValues typed;
  typed.ip = {"10", "0", "0", "007"};
  typed.subnet = {"255", "255", "0", "+0"};
  typed.gateway_enabled = true;
  typed.gateway = {"10", "0", "0", "1"};
  typed.serial_line = 1;
  // An index into the list, not a rate: item 5 is the one shown as "37400" after reopening.
  typed.baud_rate = 5;
  typed.parity = 1;
  typed.id_board = "247";
  typed.console_port = "0";
  typed.disable_scan = true;
  typed.enable_dali2 = true;
  window.Set_Values(typed);
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  ASSERT_FALSE(window.isVisible());
  ASSERT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();

  window.Set_Values(ParGenValues());  // what the controls held is overwritten by the file
  Open();
  EXPECT_EQ(window.Values(), typed);
  EXPECT_EQ(window.CB_Serial_Baud->currentText(), "37400");
  EXPECT_FALSE(window.Is_Change);
}

// A list without a selection would be written as "-1", which the compiler cannot turn
// into what the window shows: OK names the list and the window stays open.
TEST_F(ParGenWindowTest, ListOutsideTheItemsOpensWithoutSelectionAndOkRefusesIt) {
  // Both numbers lie past the end of their lists, so neither can be selected on loading.
  const std::string stored = "<Par_Gen><SERIAL_BAUDRATE>9</SERIAL_BAUDRATE><SERIAL_PARITY>7</SERIAL_PARITY></Par_Gen>";
  Write_File(stored);
  Open();
  EXPECT_EQ(window.CB_Serial_Baud->currentIndex(), -1);
  EXPECT_EQ(window.CB_Serial_Parity->currentIndex(), -1);
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  ASSERT_FALSE(ctx.boxes.shown.empty());
  EXPECT_EQ(ctx.boxes.shown.back().kind, RecordingBoxes::Shown::Kind::Error);
  EXPECT_EQ(ctx.boxes.shown.back().text, ctx.state.Strings.Text(2801));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(test::Read_File(ctx.state.ParGenFile), stored);

  // With the baud rate chosen, the parity list becomes the first failure, so the next OK reports
  // 2802 instead of 2801.
  window.CB_Serial_Baud->setCurrentIndex(3);
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  EXPECT_EQ(ctx.boxes.shown.back().text, ctx.state.Strings.Text(2802));
  EXPECT_TRUE(window.isVisible());

  window.CB_Serial_Parity->setCurrentIndex(2);
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_THAT(test::Read_File(ctx.state.ParGenFile), testing::HasSubstr("<SERIAL_BAUDRATE>3</SERIAL_BAUDRATE>"));
  EXPECT_THAT(test::Read_File(ctx.state.ParGenFile), testing::HasSubstr("<SERIAL_PARITY>2</SERIAL_PARITY>"));
}

// The window closes again without writing: the user can still repair the file.
TEST_F(ParGenWindowTest, FileThatIsNotWellFormedIsReportedAndTheWindowCloses) {
  // The root element is never closed, which makes the XML not well formed.
  const std::string damaged = "<Par_Gen><MTCPs_IP1>1</MTCPs_IP1>";
  Write_File(damaged);
  // Open() is not used here because it waits for the window to become active, while this one
  // closes itself. The error is already recorded when show() returns.
  window.show();
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, RecordingBoxes::Shown::Kind::Error);
  EXPECT_THAT(ctx.boxes.shown[0].text, testing::HasSubstr("ParGen.xml"));
  EXPECT_EQ(window.Values(), ParGenValues());
  // The window closes only after show() has returned, so the check is repeated while events are
  // processed.
  QTRY_VERIFY(!window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(test::Read_File(ctx.state.ParGenFile), damaged);
}

TEST_F(ParGenWindowTest, FailedSaveShowsTheReasonAndKeepsTheWindowOpen) {
  // The parent folder does not exist. Loading treats that like a missing file and opens without a
  // message; only the save fails, hence exactly one box below.
  ctx.state.ParGenFile = ctx.workspace.Root() / "missing_project" / "ParGen.xml";
  Open();
  window.E_IP[3]->setText("99");
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_THAT(ctx.boxes.shown[0].text, testing::HasSubstr("missing_project"));
  EXPECT_THAT(ctx.boxes.shown[0].text, testing::HasSubstr("No such file or directory"));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.E_IP[3]->text(), "99");
}

// The window's own texts as the built-in English table gives them, blanks included.
TEST_F(ParGenWindowTest, ShowsTheBuiltInEnglishTexts) {
  // Replaces the markers set by the fixture. The window was built earlier, so Set_Lang() is needed
  // to bring its labels up to date.
  Init_Lang_Table(ctx.state.Strings);
  window.Set_Lang();
  Open();
  EXPECT_EQ(window.GB_Serial->title(), " Serial ");
  EXPECT_EQ(window.GB_Modbus_TCP_Slave->title(), " Ethernet ");
  window.E_IP[0]->clear();
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  window.E_IP[0]->setText("1");
  // One above the highest board ID, so this check fails once the address is valid again. The edits
  // also count as a change, which makes the final Cancel ask.
  window.E_Serial_ID_Board->setText("248");
  QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
  QTest::mouseClick(window.Btn_Cancel, Qt::LeftButton);
  EXPECT_THAT(Shown_Texts(), testing::ElementsAre("Error Ethernet!! IP Address 1 must be between 0 and 255",
                                                  "Error Serial!! ID Board must be between 1 and 247",
                                                  "Do you want to exit without saving changes?"));
}

TEST_F(ParGenWindowTest, SetLangReTextsTheWindow) {
  // The prefix differs from the fixture's "T", so a text left over from the earlier table cannot
  // pass for a new one.
  for (int i = 0; i < UiStrings::Lang_Str_Count; ++i) ctx.state.Strings.Set(i, "L" + std::to_string(i));
  Open();
  window.Set_Lang();
  struct Expected {
    QString actual;
    int index;
  };
  // The texts are copied when the array is built, so it has to come after Set_Lang(). For the
  // octet rows the first and last edit are sampled, such as 427 and 430 for the address.
  const Expected texts[] = {
      {window.windowTitle(), 400},
      {window.L_SW_Desc->text(), 401},
      {window.GB_Serial->title(), 1225},
      {window.L_Serial_Serial->text(), 1872},
      {window.CB_Serial_Serial->toolTip(), 1873},
      {window.L_Serial_Baud->text(), 1226},
      {window.CB_Serial_Baud->toolTip(), 1228},
      {window.L_Serial_Parity->text(), 1227},
      {window.CB_Serial_Parity->toolTip(), 1229},
      {window.L_Serial_ID_Board->text(), 1852},
      {window.E_Serial_ID_Board->toolTip(), 1853},
      {window.GB_DALI->title(), 463},
      {window.L_DALI_Console_Port->text(), 464},
      {window.E_DALI_Console_Port->toolTip(), 465},
      {qm::ui::Shown_Text(window.CB_DALI_Disable_Scan->text()), 1290},
      {window.CB_DALI_Disable_Scan->toolTip(), 1291},
      {qm::ui::Shown_Text(window.CB_DALI_En_DALI2->text()), 1292},
      {window.CB_DALI_En_DALI2->toolTip(), 1293},
      {window.GB_Modbus_TCP_Slave->title(), 468},
      {window.L_ModTCPs_IP->text(), 405},
      {window.L_ModTCPs_SM->text(), 406},
      {qm::ui::Shown_Text(window.CB_ModTCPs_EN_GAT->text()), 407},
      {window.CB_ModTCPs_EN_GAT->toolTip(), 435},
      {window.E_IP[0]->toolTip(), 427},
      {window.E_IP[3]->toolTip(), 430},
      {window.E_SM[0]->toolTip(), 431},
      {window.E_SM[3]->toolTip(), 434},
      {window.E_GAT[0]->toolTip(), 436},
      {window.E_GAT[3]->toolTip(), 439},
      {window.Btn_Serial_Collapse->toolTip(), 409},
      {window.Btn_Modbus_TCP_Slave_Expande->toolTip(), 410},
      {qm::ui::Shown_Text(window.Btn_OK->text()), 402},
      {window.Btn_OK->toolTip(), 425},
      {qm::ui::Shown_Text(window.Btn_Cancel->text()), 403},
      {window.Btn_Cancel->toolTip(), 426},
  };
  for (const Expected& e : texts) EXPECT_EQ(e.actual.toStdString(), "L" + std::to_string(e.index));
  // Every table entry now starts with "L", so this unchanged literal shows that the code label
  // does not come from the table.
  EXPECT_EQ(window.L_SW_Code->text(), "RX40516");
  EXPECT_EQ(window.CB_Serial_Serial->itemText(1), "RS485");  // list items are not translated
}

}  // namespace
}  // namespace qm::ui
