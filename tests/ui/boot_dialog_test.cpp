/*
 * Runs the boot dialog, and the step that leads to it, from the typed address to the updater's end
 * without a device. The fixture's fake echo client, clock and launcher decide whether the device
 * answers, how time passes and how the updater ends; the tests then read the message boxes, the
 * remembered state, the description file and the launches. Actions during the check are queued
 * from the echo callback, and those during a run from the launcher's callback, so they arrive
 * before the pressed command has returned. The loopback test puts the real echo client, launcher
 * and clock in place of these fakes.
 */
#include "ui/boot_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "core/platform/icmp_echo_client.h"
#include "core/platform/posix_process_launcher.h"
#include "core/update/updater_launch.h"
#include "support/file_bytes.h"
#include "support/ui_context.h"
#include "support/update_files.h"
#include "ui/keyboard_access.h"
#include "ui/qt_message_boxes.h"
#include "ui/shell_test_support.h"
#include "core/platform/termination_requests.h"
#include "ui/termination_signals.h"
#include "ui/update_device.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

// The firmware and bank files an update of the state's workspace and project writes.
void Write_Update_Files(const ProgramState& state) {
  // MasterDir and ActiveProjectDir must be set before the call, since the paths are worked out
  // from them. The option needs no value here: the helper sets the one that covers firmware and
  // configuration.
  UpdateRequest request;
  request.master_dir = state.MasterDir;
  request.active_project_dir = state.ActiveProjectDir;
  test::Write_Update_Files(request);
}
using Kind = test::RecordingBoxes::Shown::Kind;

// One application serves all tests of the process, as Qt allows no second one beside it. argc and
// argv are static because QApplication goes on referring to them for as long as it lives.
QApplication& Application() {
  static int argc = 1;
  static char name[] = "boot_dialog_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's objects must not be torn down by the exit handlers.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// Makes each text name its own table index, so an expected "T802" proves that entry 802 was shown
// and not merely some text.
std::string Marker(int index) { return "T" + std::to_string(index); }

// The dialog is built as a member, before the constructor's body fills the strings and the project
// folder. This works because a showing reads them afresh. A test therefore changes ctx.state first
// and calls Open or Reopen afterwards to see the effect.
class BootDialogTest : public testing::Test {
 protected:
  BootDialogTest() {
    for (int i = 0; i < UiStrings::Table_Size; ++i) ctx.state.Strings.Set(i, Marker(i));
    ctx.state.ActiveProjectDir = ctx.workspace.Root() / "PROJECTS" / "P1";
    fs::create_directories(ctx.state.ActiveProjectDir / "bin");
    Write_Update_Files(ctx.state);
  }

  // The tests that type need the keyboard focus, which only an active window has. A failed
  // assertion leaves this function alone; the calling test goes on.
  void Open() {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  // The hide comes first because show() on a visible dialog is no new showing. It also serves as
  // the first showing, where the hide has no effect.
  void Reopen() {
    dialog.hide();
    Open();
  }

  // Looks a widget up by object name and type together, so a right name with a wrong type counts
  // as missing too.
  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Boxes are counted from 1, E_IP1 to E_IP4, while the parts given to Type_Address start at index
  // 0.
  QLineEdit* Box(int i) { return Find<QLineEdit>(("E_IP" + std::to_string(i)).c_str()); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (int i = 1; i <= 4; ++i) texts.push_back(Box(i)->text().toStdString());
    return texts;
  }
  // setText sends no keystrokes, so a test can also put in parts that typing would refuse, such as
  // 256 or x.
  void Type_Address(const std::vector<QString>& parts) {
    for (int i = 0; i < 4; ++i) Box(i + 1)->setText(parts[static_cast<size_t>(i)]);
  }
  // click() returns when the command is through, the check and the wait for the updater included,
  // so the lines after a call can look at the results at once. On a disabled button it does
  // nothing.
  void Execute() { Find<QPushButton>("Btn_Update")->click(); }

  // Attempts answered after 1 ms or never, on the fake clock.
  void Device_Answers(bool answers) {
    // The answer is the same for any host and attempt until a test sets another callback.
    ctx.echo.answer = [answers](const std::string&) {
      return answers ? test::FakeEchoClient::Reply_After(1) : test::FakeEchoClient::No_Reply();
    };
  }

  fs::path Description() const { return ctx.workspace.Root() / "Ethernet_Update.xml"; }

  // Members are built in this order and destroyed in reverse, so the dialog goes before the
  // context it refers to.
  QApplication& application = Application();  // before any widget
  test::UiTestContext ctx;
  TFBoot dialog{ctx.context};
};

TEST_F(BootDialogTest, ShowsAddressAndOptionsBetweenTitleAndButtons) {
  Open();
  EXPECT_EQ(dialog.size(), QSize(449, 256));
  // A top of -1 is only a filler: the position is compared for visible panels alone.
  const struct {
    const char* name;
    bool visible;
    int top;
  } panels[] = {{"P_Title", true, 0},         {"P_IP_Address", true, 69}, {"P_Options", true, 118},
                {"P_Last_Update", true, 190}, {"P_Button", true, 216},    {"P_Eth_Search", false, -1},
                {"P_Serial", false, -1}};
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.name);
    QWidget* widget = Find<QWidget>(panel.name);
    EXPECT_EQ(widget->isVisible(), panel.visible);
    if (panel.visible) {
      EXPECT_EQ(widget->y(), panel.top);
    }
  }
  EXPECT_EQ(dialog.windowTitle(), "T802");
  EXPECT_EQ(Find<QLabel>("L_SW_Code")->text(), "RX40516");
  EXPECT_EQ(Find<QLabel>("L_SW_Desc")->text(), "T803");
  EXPECT_EQ(Find<QLabel>("L_IP_Address")->text(), "T806");
  EXPECT_EQ(Box(3)->toolTip(), "T823");
  auto* options = Find<QComboBox>("CB_Update_Options");
  ASSERT_EQ(options->count(), 3);
  EXPECT_EQ(options->itemText(0), "T815");
  EXPECT_EQ(options->itemText(2), "T817");
  EXPECT_EQ(qm::ui::Shown_Text(Find<QCheckBox>("CB_Update_Option_Read_Back")->text()), "T818");
  EXPECT_EQ(qm::ui::Shown_Text(Find<QPushButton>("Btn_Cancel")->text()), "T819");
  EXPECT_EQ(qm::ui::Shown_Text(Find<QPushButton>("Btn_Update")->text()), "T820");
  EXPECT_EQ(Find<QPushButton>("Btn_Update")->toolTip(), "T835");
  // A showing puts the focus on the first box. The test that types an address over an old one
  // depends on this.
  EXPECT_EQ(QApplication::focusWidget(), Box(1));

  // The texts are taken afresh at every showing.
  ctx.state.Strings.Set(820, "Execute Update Firmware");
  Reopen();
  EXPECT_EQ(qm::ui::Shown_Text(Find<QPushButton>("Btn_Update")->text()), "Execute Update Firmware");
}

TEST_F(BootDialogTest, AddressBoxesTakeTheLastAddressOnlyWhenItSplits) {
  ctx.state.LastIpAddress.clear();
  Open();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"0", "0", "0", "0"})) << "without a last address";
  // The order of the rows matters: a refused address must leave what was shown before it, here the
  // 10, 0, 0, 7 of the second row. That row also shows that blanks around the parts are dropped.
  const struct {
    const char* last;
    std::vector<std::string> shown;
  } cases[] = {
      {"192.168.2.205", {"192", "168", "2", "205"}},
      {" 10 . 0 . 0 . 7 ", {"10", "0", "0", "7"}},
      {"192.168.2", {"10", "0", "0", "7"}},  // refused: the boxes keep what they showed
      {"192.168.2.256", {"10", "0", "0", "7"}},
      {"1.2.3.4.5", {"10", "0", "0", "7"}},
      {"", {"10", "0", "0", "7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    ctx.state.LastIpAddress = c.last;
    Reopen();
    EXPECT_EQ(Boxes(), c.shown);
  }
  // Typed texts survive a showing whose last address is refused.
  Box(4)->setText("99");
  // The text is refused as a whole, so the three parts from before and the typed 99 all stay.
  ctx.state.LastIpAddress = "bad";
  Reopen();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"10", "0", "0", "99"}));
}

TEST_F(BootDialogTest, DotMovesToTheNextBoxAndIsNeverTyped) {
  Open();
  Type_Address({"", "", "", ""});
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    QTest::keyClicks(Box(i), "12");
    // The dot only moves the focus: box 1 keeps 12 and box 2 is next, and so on up to box 4.
    QTest::keyClick(Box(i), '.');
    EXPECT_EQ(Box(i)->text(), "12");
    EXPECT_EQ(QApplication::focusWidget(), Box(i + 1));
  }
  // There is no box after the fourth, so the dot is swallowed and the focus stays where it is.
  QTest::keyClicks(Box(4), "7.");
  EXPECT_EQ(Box(4)->text(), "7");
  EXPECT_EQ(QApplication::focusWidget(), Box(4));
}

// Digits only, none past 255; a dotted address pasted into any box fills all four, any
// other text is pasted into the one box as far as it takes it.
TEST_F(BootDialogTest, AddressBoxesTakeDigitsUpTo255AndAPastedAddressFillsAllFour) {
  Open();
  Type_Address({"", "", "", ""});
  // Refused keys are dropped singly and do not end the input: of a, b, 1, x and 2 the box keeps
  // 12.
  QTest::keyClicks(Box(1), "ab1x2.");
  EXPECT_EQ(Box(1)->text(), "12");
  // Only the bounds are checked, not which of the typed digits survive.
  QTest::keyClicks(Box(2), "9999");
  EXPECT_LE(Box(2)->text().toInt(), 255);
  EXPECT_LE(Box(2)->text().size(), 3);
  QTest::keyClicks(Box(3), "300");
  EXPECT_LE(Box(3)->text().toInt(), 255) << Box(3)->text().toStdString();

  // The paste goes into the second box, yet the first part must land in the first one. The blanks
  // at both ends are ignored.
  QGuiApplication::clipboard()->setText(" 127.0.0.9 ");
  Box(2)->setFocus();
  QTest::keyClick(Box(2), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Box(1)->text() + "." + Box(2)->text() + "." + Box(3)->text() + "." + Box(4)->text(), "127.0.0.9");
  // Three parts make no address, so this counts as plain text for the one box, which takes none of
  // it. The other boxes keep the address pasted before.
  QGuiApplication::clipboard()->setText("1.2.3");
  Box(4)->clear();
  QTest::keyClick(Box(4), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Box(1)->text(), "127");
  EXPECT_TRUE(Box(4)->text().isEmpty()) << Box(4)->text().toStdString();
}

TEST_F(BootDialogTest, ShowsTheRememberedOptionAndReadBack) {
  // Both values differ from the 0 and true that the state starts with, so the widgets cannot pass
  // by showing defaults.
  ctx.state.LastUpdateOption = 2;
  ctx.state.LastReadBack = false;
  Open();
  EXPECT_EQ(Find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
  EXPECT_FALSE(Find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
}

TEST_F(BootDialogTest, FailedCheckShowsItsMessageAndRemembersNothing) {
  const struct {
    const char* what;
    test::FakeEchoClient::Answer answer;
    Kind kind;
    std::string text;
  } cases[] = {
      {"no answer", test::FakeEchoClient::No_Reply(), Kind::Warning, "T836"},
      {"address that cannot be resolved", test::FakeEchoClient::Error(), Kind::Error, "T837"},
      {"no ICMP socket permitted",
       test::FakeEchoClient::Error("The system does not permit ICMP echo (ping) for this user"), Kind::Error,
       "T837\nThe system does not permit ICMP echo (ping) for this user"},
  };
  ctx.state.LastIpAddress = "127.0.0.9";
  Open();
  Type_Address({"127", "0", "0", "1"});
  Find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.boxes.shown.clear();
    ctx.echo.answer = [answer = c.answer](const std::string&) { return answer; };
    Execute();
    ASSERT_EQ(ctx.boxes.shown.size(), 1u);
    EXPECT_EQ(ctx.boxes.shown[0].kind, c.kind);
    // When the echo client gives a reason, it follows the general text on a line of its own;
    // without one, the text stands alone.
    EXPECT_EQ(ctx.boxes.shown[0].text, c.text);
    EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.9");
    EXPECT_EQ(ctx.state.LastUpdateOption, 0);
    EXPECT_TRUE(ctx.state.LastReadBack);
    EXPECT_FALSE(fs::exists(Description()));
    EXPECT_TRUE(ctx.launcher.started.empty());
  }
  // The check went to the address in the boxes and not to the remembered one.
  EXPECT_EQ(ctx.echo.hosts.front(), "127.0.0.1");
}

TEST_F(BootDialogTest, DescriptionThatCannotBeWrittenStopsBeforeTheUpdater) {
  // This folder is never created, so writing the description into it fails although the check has
  // passed.
  ctx.state.ExeDir = ctx.workspace.Root() / "missing folder";
  Device_Answers(true);
  Open();
  Type_Address({"127", "0", "0", "1"});
  Execute();
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::Error);
  EXPECT_TRUE(ctx.launcher.started.empty());
}

// Typing an address from the first box on, as the user does after the dialog opens: each "."
// selects the next box's text, so the digits typed replace it.
TEST_F(BootDialogTest, AddressTypedOverAnotherReplacesIt) {
  // In the second row the two addresses differ in the last part alone. This catches digits that
  // are added instead of replacing: the old 1 followed by 5 would give 15.
  const struct {
    const char* shown;
    const char* typed;
    std::vector<std::string> boxes;
  } cases[] = {
      {"192.168.2.205", "127.0.0.1", {"127", "0", "0", "1"}},
      {"127.0.0.1", "127.0.0.5", {"127", "0", "0", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ctx.state.LastIpAddress = c.shown;
    Reopen();
    // Each key goes to the box that has the focus at that moment, so it is the typed dots that
    // lead from box to box.
    for (const char* key = c.typed; *key != 0; ++key) QTest::keyClick(QApplication::focusWidget(), *key);
    EXPECT_EQ(Boxes(), c.boxes);
  }
}

TEST_F(BootDialogTest, AddressIsCheckedDescribedAndRememberedInPlainDecimal) {
  Device_Answers(true);
  Open();
  // Leading zeros go part by part: 00 becomes 0, 010 becomes 10 and 001 becomes 1. Echo,
  // description and remembered address must all read 127.0.10.1.
  Type_Address({"127", "00", "010", "001"});
  Execute();
  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
  EXPECT_EQ(ctx.echo.hosts.front(), "127.0.10.1") << "010 is ten, not octal eight";
  EXPECT_THAT(test::Read_File(Description()), testing::HasSubstr("<IP_Address_Dev>127.0.10.1</IP_Address_Dev>"));
  EXPECT_EQ(ctx.state.LastIpAddress, "127.0.10.1");

  // A box that holds no byte ends the command before any echo is sent.
  ctx.echo.hosts.clear();
  // setText brings these texts past the limits on typing, so the command itself has to refuse
  // them. The one launch counted at the end is that of the valid address above.
  for (const QString& wrong : {QString("256"), QString(""), QString("1.2"), QString("x")}) {
    SCOPED_TRACE(wrong.toStdString());
    ctx.boxes.shown.clear();
    Type_Address({"127", "0", "0", wrong});
    Execute();
    ASSERT_EQ(ctx.boxes.shown.size(), 1u);
    EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::Error);
    EXPECT_EQ(ctx.boxes.shown[0].text, "T837");
  }
  EXPECT_TRUE(ctx.echo.hosts.empty());
  EXPECT_EQ(ctx.launcher.started.size(), 1u);
}

TEST_F(BootDialogTest, LastSuccessfulUpdateOfTheProjectHasALineOfItsOwn) {
  for (const char* name : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
    std::ofstream(ctx.state.ActiveProjectDir / "bin" / name) << name;
  }
  Device_Answers(true);
  Open();
  QLabel* line = Find<QLabel>("L_Last_Update");
  EXPECT_EQ(line->text(), "T3152") << "nothing recorded yet";

  Type_Address({"127", "0", "0", "1"});
  // The run starts but ends with a code other than 0, so neither the line nor a history file may
  // tell of it.
  ctx.launcher.exit_code = 4;
  Execute();
  EXPECT_EQ(line->text(), "T3152") << "a failed update is not recorded";
  EXPECT_FALSE(fs::exists(ctx.state.ActiveProjectDir / "history.jsonl"));

  ctx.launcher.exit_code = 0;
  Execute();
  // The time depends on when the test runs, so only its shape is matched; the address must be
  // exact.
  EXPECT_THAT(line->text().toStdString(), testing::MatchesRegex("T3151 127\\.0\\.0\\.1, 20[0-9-]+ [0-9:]+ UTC"));
  EXPECT_EQ(Find<QLabel>("L_Progress")->text(), "T2952");
  // The line has to survive a new showing, which proves that it is more than a text set at the end
  // of the run.
  Reopen();
  EXPECT_THAT(line->text().toStdString(), testing::StartsWith("T3151 127.0.0.1, "));
}

// Runs `action` in the check's first pause after `at_ms` on the fake clock, as a user's
// action arrives while the check services the windows.
void During_Check_At(test::UiTestContext& ctx, std::int64_t at_ms, std::function<void()> action) {
  // A std::function is copied together with what it captures. Behind the shared pointer all copies
  // of the callback see the same action, and once one has taken it, it is gone for all.
  auto pending = std::make_shared<std::function<void()>>(std::move(action));
  ctx.echo.answer = [&ctx, at_ms, pending](const std::string&) {
    // The clock counts microseconds, so 1000 ms is compared as 1000000. Earlier attempts leave the
    // action alone. The zero timer keeps it from running inside this call: it runs when the check
    // next lets events through.
    if (*pending && ctx.clock.now_us >= at_ms * 1000) {
      QTimer::singleShot(0, std::exchange(*pending, nullptr));
    }
    // The device answers from 2 s on: the check would pass then.
    return ctx.clock.now_us >= 2000 * 1000 ? test::FakeEchoClient::Reply_After(1) : test::FakeEchoClient::No_Reply();
  };
}

TEST_F(BootDialogTest, CancelDuringTheCheckStopsItAndNothingMoreHappens) {
  const struct {
    const char* how;
    std::function<void(TFBoot&)> cancel;
  } cases[] = {
      {"Cancel", [](TFBoot& d) { d.findChild<QPushButton*>("Btn_Cancel")->click(); }},
      {"Escape", [](TFBoot& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"title-bar close", [](TFBoot& d) { d.close(); }},
  };
  ctx.state.LastIpAddress = "127.0.0.9";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Reopen();
    Type_Address({"127", "0", "0", "1"});
    // Chosen, but never confirmed by a passed check, so the remembered option must still be 0 at
    // the end.
    Find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    ctx.echo.hosts.clear();
    // The clock runs on from case to case. The first case waits until 1000 ms; the later ones
    // start past that, so their action is queued at the first attempt. All three together must
    // stay below the 2000 ms from which the device would answer.
    During_Check_At(ctx, 1000, [this, &c] { c.cancel(dialog); });
    Execute();
    EXPECT_FALSE(dialog.isVisible()) << "the dialog closes once the check has stopped";
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_LT(ctx.clock.now_us, 2000 * 1000) << "the check stopped before the device answered";
    const size_t attempts = ctx.echo.hosts.size();
    // Lets whatever is still queued run, so that a late attempt would show in the count.
    QApplication::processEvents();
    EXPECT_EQ(ctx.echo.hosts.size(), attempts) << "no attempt after the cancel";
    EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
    EXPECT_FALSE(fs::exists(Description()));
    EXPECT_TRUE(ctx.launcher.started.empty());
    EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.9");
    EXPECT_EQ(ctx.state.LastUpdateOption, 0);
  }
}

TEST_F(BootDialogTest, DuringTheCheckOnlyCancelIsEnabledAndTheAddressStaysAsPressed) {
  // The placeholder makes the number of the current attempt readable in the progress line.
  ctx.state.Strings.Set(2950, "attempt %d");
  Open();
  Type_Address({"127", "0", "0", "1"});
  std::vector<std::string> disabled_during_check;
  bool cancel_enabled = false;
  std::string progress_text;
  // Measured in dialog coordinates before and during the check, so a shift shows even if the
  // dialog itself stays in place.
  const QPoint cancel_at = Find<QPushButton>("Btn_Cancel")->mapTo(&dialog, QPoint());
  QPoint cancel_busy;
  // The first attempt at or after 500 ms is the third, at 820 ms. The action runs in the pause
  // that follows and so meets the text of attempt 3.
  During_Check_At(ctx, 500, [&] {
    cancel_busy = Find<QPushButton>("Btn_Cancel")->mapTo(&dialog, QPoint());
    for (const char* name :
         {"E_IP1", "E_IP2", "E_IP3", "E_IP4", "CB_Update_Options", "CB_Update_Option_Read_Back", "Btn_Update"}) {
      if (!Find<QWidget>(name)->isEnabled()) disabled_during_check.push_back(name);
    }
    cancel_enabled = Find<QPushButton>("Btn_Cancel")->isEnabled();
    progress_text = Find<QLabel>("L_Progress")->text().toStdString();
    EXPECT_TRUE(Find<QWidget>("P_Progress")->isVisible());
    // Whatever reaches the boxes now does not change where the update goes.
    Box(4)->setText("2");
    // The button is disabled by now, so this click must start neither a second check inside the
    // first nor a second updater.
    Execute();
  });
  Execute();
  EXPECT_EQ(disabled_during_check.size(), 7u);
  EXPECT_TRUE(cancel_enabled);
  EXPECT_EQ(progress_text, "attempt 3") << "the third attempt starts at 820 ms";
  EXPECT_EQ(cancel_busy, cancel_at) << "the progress line moves no button";
  for (const std::string& host : ctx.echo.hosts) EXPECT_EQ(host, "127.0.0.1");
  EXPECT_THAT(test::Read_File(Description()), testing::HasSubstr("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
  EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.1");
  EXPECT_EQ(ctx.launcher.started.size(), 1u) << "the click during the check started nothing";
  EXPECT_TRUE(Find<QPushButton>("Btn_Update")->isEnabled());
}

// A click and a key press that reach the program while the updater runs.
void Post_Click_And_Key(QPushButton* button, QLineEdit* box) {
  // Posted events wait in Qt's queue as real input does. The queue owns them, so they are made
  // with new and not deleted here. The press names the left button as held down, the release no
  // longer does.
  const QPointF centre = QRectF(button->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QCoreApplication::postEvent(
        button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
  }
  QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9"));
}

TEST_F(BootDialogTest, InputDuringTheUpdaterRunIsDiscardedAndItsEndIsShown) {
  ctx.state.Strings.Set(2951, "running %d s");
  Device_Answers(true);
  Open();
  Type_Address({"127", "0", "0", "1"});
  ctx.launcher.running = true;
  ctx.launcher.exit_code = 4;
  std::vector<std::string> shown_while_running;
  // Starts as true, so the expectation below fails if the step at 2500 ms is never reached.
  bool cancel_enabled = true;
  std::optional<std::int64_t> started_us;
  ctx.launcher.while_running = [&] {
    // The check comes before the run on the same clock, so the run's time is counted from the
    // first call and not from zero.
    if (!started_us) started_us = ctx.clock.now_us;
    const std::int64_t elapsed_ms = (ctx.clock.now_us - *started_us) / 1000;
    // The comparison is exact, so the polls of the run must land on 1000 ms. A poll interval that
    // steps over it would leave the input unsent, and the expectations about dropped input would
    // then prove nothing.
    if (elapsed_ms == 1000) {
      Post_Click_And_Key(Find<QPushButton>("Btn_Update"), Box(1));
      QTimer::singleShot(0, &dialog, [this] { dialog.close(); });
    }
    if (elapsed_ms == 2500) {
      // At 2500 ms the line reads 2 s: whole seconds, rounded down.
      shown_while_running.push_back(Find<QLabel>("L_Progress")->text().toStdString());
      cancel_enabled = Find<QPushButton>("Btn_Cancel")->isEnabled();
    }
    if (elapsed_ms >= 3000) ctx.launcher.running = false;
  };
  Execute();
  // Delivers what is left in the queue. Input that was merely held back during the run would now
  // press the button or type a 9.
  QApplication::processEvents();
  EXPECT_EQ(ctx.launcher.started.size(), 1u) << "one press, one updater run";
  EXPECT_EQ(Box(1)->text(), "127") << "keys typed during the run are dropped";
  EXPECT_TRUE(dialog.isVisible()) << "the title-bar close during the run is dropped";
  EXPECT_EQ(shown_while_running, (std::vector<std::string>{"running 2 s"}));
  EXPECT_FALSE(cancel_enabled);
  EXPECT_EQ(Find<QLabel>("L_Progress")->text(), "T2956") << "read-back differs";
  EXPECT_TRUE(Find<QWidget>("P_Progress")->isVisible());
  EXPECT_FALSE(Find<QWidget>("PB_Progress")->isVisible());
  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();

  // Input works again afterwards, and a new showing starts without the line.
  QTest::keyClick(Box(4), Qt::Key_End);
  // The End key before this drops any selection, so the 2 is added behind the 1 and does not
  // replace it.
  QTest::keyClick(Box(4), '2');
  EXPECT_EQ(Box(4)->text(), "12");
  Reopen();
  EXPECT_FALSE(Find<QWidget>("P_Progress")->isVisible());
  EXPECT_EQ(dialog.size(), QSize(449, 256));
}

TEST_F(BootDialogTest, UpdaterThatCannotStartOrOutlivesTheWaitIsSaidSo) {
  Device_Answers(true);
  Open();
  Type_Address({"127", "0", "0", "1"});
  ctx.launcher.can_start = false;
  Execute();
  EXPECT_EQ(Find<QLabel>("L_Progress")->text(), "T2962\nExec format error") << "the system's reason below";
  ctx.launcher.can_start = true;
  // Nothing sets this back, so the updater never ends and only the time limit, counted on the fake
  // clock, stops the wait.
  ctx.launcher.running = true;
  Execute();
  EXPECT_EQ(Find<QLabel>("L_Progress")->text(), "T2961");
  EXPECT_GE(ctx.clock.now_us, kUpdaterWaitMs * 1000) << "the wait keeps its bound";
  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
}

// SIGTERM (or SIGINT) while the dialog is busy: during the check it ends the update as Cancel
// does, during the updater's run the program waits for the run's end; then the dialog and the
// program's window close, and the signal is never lost.
class BootDialogTerminationTest : public BootDialogTest {
 protected:
  // The base fixture has already built the application and the dialog. The modality is set while
  // the dialog is still hidden, because Qt applies a change only at the next showing.
  BootDialogTerminationTest() {
    EXPECT_TRUE(handlers_installed);
    window.show();
    dialog.setWindowModality(Qt::ApplicationModal);
  }
  // Signal handling belongs to the whole process. Without this reset, later tests would keep the
  // handlers installed here after the watcher that serves them is gone.
  ~BootDialogTerminationTest() override {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
  }
  // Waits in real time, five seconds at most, because the watcher lives on the event loop and not
  // on the fake clock.
  bool Window_Closes() {
    return QTest::qWaitFor([this] { return !window.isVisible(); }, 5000);
  }

  const bool handlers_installed = Install_Termination_Requests();  // before the watcher
  QWidget window;                                                  // stands for the main window
  TerminationWatcher watcher{window};
};

TEST_F(BootDialogTerminationTest, SignalDuringTheCheckCancelsItAndThenEndsTheProgram) {
  ctx.state.LastIpAddress = "127.0.0.9";
  Open();
  Type_Address({"127", "0", "0", "1"});
  // raise runs the handler on this thread before it returns, so the request is already there when
  // the check goes on.
  During_Check_At(ctx, 1000, [] { std::raise(SIGTERM); });
  Execute();
  // The dialog must be closed as soon as the command returns. The window may follow later from the
  // event loop, hence the wait below.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_LT(ctx.clock.now_us, 2000 * 1000) << "the check stopped before the device answered";
  EXPECT_TRUE(Window_Closes());
  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
  EXPECT_FALSE(fs::exists(Description()));
  EXPECT_TRUE(ctx.launcher.started.empty());
  EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.9");
}

TEST_F(BootDialogTerminationTest, SignalDuringTheUpdaterRunEndsTheProgramOnceTheRunHasEnded) {
  Device_Answers(true);
  Open();
  Type_Address({"127", "0", "0", "1"});
  ctx.launcher.running = true;
  std::optional<std::int64_t> started_us;
  bool dialog_open_while_running = false;
  ctx.launcher.while_running = [&] {
    if (!started_us) started_us = ctx.clock.now_us;
    const std::int64_t elapsed_ms = (ctx.clock.now_us - *started_us) / 1000;
    // Equality keeps the later polls from raising the signal again.
    if (elapsed_ms == 1000) std::raise(SIGINT);
    if (elapsed_ms == 2000) {
      // Long enough for the watcher's first try and a retry, in real time.
      QTest::qWait(3 * TerminationWatcher::kCloseRetryMs);
      // Both are still open after the watcher has had time to act, so the close is put off.
      // Window_Closes below shows that it is not forgotten.
      dialog_open_while_running = dialog.isVisible() && window.isVisible();
    }
    if (elapsed_ms >= 3000) ctx.launcher.running = false;
  };
  Execute();
  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
  EXPECT_TRUE(dialog_open_while_running) << "the run is not cut short";
  EXPECT_EQ(ctx.launcher.started.size(), 1u);
  EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.1") << "the checked address is remembered before the end";
  EXPECT_TRUE(Window_Closes());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ctx.launcher.started.size(), 1u) << "no second run on the way out";
}

// The whole command against loopback: the real echo client and a recording updater script.
TEST(BootDialogLoopback, ReachableDeviceGetsItsDescriptionAndOneUpdaterRun) {
  IcmpEchoClient echo;
  const EchoResult probe = echo.Echo("127.0.0.1", "127.0.0.1", 2000);
  // Only an error skips the test. A missing reply lets it go on and fail below, where a launch is
  // expected.
  if (probe.kind == EchoResult::Kind::Error) GTEST_SKIP() << "no ICMP echo on this system: " << probe.reason;
  QApplication& application = Application();
  (void)application;
  // The context still lends its state, boxes and browser; the real echo client, launcher and clock
  // join them in the AppContext below.
  test::UiTestContext ctx;
  for (int i = 0; i < UiStrings::Lang_Str_Count; ++i) ctx.state.Strings.Set(i, Marker(i));
  ctx.state.ActiveProjectDir = ctx.workspace.Root() / "PROJECTS" / "P1";
  Write_Update_Files(ctx.state);
  const fs::path runs = ctx.workspace.Root() / "runs";
  const fs::path updater = ctx.workspace.Root() / kUpdaterFileName;
  // The script adds one line per start, so the file counts the launches: a second one would make
  // it "run" twice. It lies in the workspace root because ExeDir points there.
  std::ofstream(updater) << "#!/bin/sh\necho run >> '" << runs.string() << "'\n";
  // A file written through a stream is not executable, and the launch would fail without this.
  fs::permissions(updater, fs::perms::owner_all);
  PosixProcessLauncher launcher;
  SteadyClock clock;
  AppContext context{ctx.state, ctx.boxes, ctx.browser, ctx.http, echo, launcher, clock};
  TFBoot dialog(context);
  dialog.show();

  const char* parts[] = {"127", "0", "0", "1"};
  for (int i = 0; i < 4; ++i) {
    dialog.findChild<QLineEdit*>(("E_IP" + std::to_string(i + 1)).c_str())->setText(parts[i]);
  }
  // Option and read-back are moved off their starting values, 0 and true, so the results prove
  // that the widgets were read. The cleared box appears as 0 in the description.
  dialog.findChild<QComboBox*>("CB_Update_Options")->setCurrentIndex(2);
  dialog.findChild<QCheckBox*>("CB_Update_Option_Read_Back")->setChecked(false);
  dialog.findChild<QPushButton*>("Btn_Update")->click();

  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
  EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.1");
  EXPECT_EQ(ctx.state.LastUpdateOption, 2);
  EXPECT_FALSE(ctx.state.LastReadBack);
  const std::string description = test::Read_File(ctx.workspace.Root() / "Ethernet_Update.xml");
  EXPECT_THAT(description, testing::HasSubstr("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
  EXPECT_THAT(description, testing::HasSubstr("<Ope_Read_Back>0</Ope_Read_Back>"));
  EXPECT_EQ(test::Read_File(runs), "run\n") << "the updater ran once, and the wait ended with it";
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
}

// Covers the step before the dialog: Update_Device checks the project, compiles it, writes the
// bank files and opens the dialog. How far it came shows in the message boxes, in bank.bin and in
// the opened flag.
class UpdateDeviceTest : public BootDialogTest {
 protected:
  // Step 4 writes the bank files itself: none from the dialog's fixture.
  UpdateDeviceTest() {
    // With these gone, a bank.bin found later can only come from the step under test. Removing a
    // file that is not there is no error.
    for (const char* bank : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
      fs::remove(ctx.state.ActiveProjectDir / "bin" / bank);
    }
  }
  // Closes the dialog as soon as it is shown modally and notes that it opened.
  void Close_When_Opened() {
    // Has to be set up before Update_Device, which does not return while the dialog is open. The
    // zero timer fires in the next event loop that runs, which is the dialog's own when no real
    // message box comes first.
    QTimer::singleShot(0, &dialog, [this] {
      opened = dialog.isVisible();
      dialog.reject();
    });
  }
  // Only names the three files in the active project; it creates none of them.
  void Use_Project_Files() {
    const fs::path dir = ctx.state.ActiveProjectDir;
    ctx.state.ParGenFile = dir / "ParGen.xml";
    ctx.state.DaliAccessFile = dir / "DALI_Access.xml";
    ctx.state.Dali2AccessFile = dir / "DALI2_Access.xml";
  }
  bool opened = false;
};

TEST_F(UpdateDeviceTest, CompilesWritesTheBankFilesAndOpensTheDialog) {
  Use_Project_Files();
  // Starts from another value, so the 1 expected below must have been set by the step.
  dialog.Form_Type = 0;
  Close_When_Opened();
  Update_Device(ctx.context, dialog);
  EXPECT_TRUE(opened);
  EXPECT_EQ(dialog.Form_Type, 1);
  EXPECT_TRUE(ctx.boxes.shown.empty()) << ctx.boxes.Last_Text();
  for (const char* name : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
    EXPECT_TRUE(fs::exists(ctx.state.ActiveProjectDir / "bin" / name)) << name;
  }
}

TEST_F(UpdateDeviceTest, FailedCompileOrWriteIsShownAndTheDialogStaysShut) {
  Use_Project_Files();
  // Both elements are left open, so the file is not well-formed XML.
  std::ofstream(ctx.state.ParGenFile) << "<Par_Gen><MTCPs_IP1>";
  QTimer closer;
  // This timer repeats because it has to cover two calls, and it keeps a dialog that opens by
  // mistake from blocking the test. The flag stays true once set, so the last expectation speaks
  // for both calls.
  QObject::connect(&closer, &QTimer::timeout, &dialog, [this] {
    opened = opened || dialog.isVisible();
    dialog.reject();
  });
  closer.start(0);
  ctx.boxes.answers = {true};  // go on past the check's error: the compile fails the same
  Update_Device(ctx.context, dialog);
  // First the question over the findings, then the error of the compile: a yes passes the question
  // but does not mend the file.
  ASSERT_EQ(ctx.boxes.shown.size(), 2u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::ListQuestion);
  EXPECT_EQ(ctx.boxes.shown[1].kind, Kind::Error);
  EXPECT_FALSE(fs::exists(ctx.state.ActiveProjectDir / "bin" / "bank.bin"));

  // A bin folder that cannot take the files.
  fs::remove(ctx.state.ParGenFile);
  // With ParGen.xml removed there is nothing to ask about, and without the folder it is the
  // writing that fails. That leaves a single error box.
  fs::remove_all(ctx.state.ActiveProjectDir / "bin");
  ctx.boxes.shown.clear();
  Update_Device(ctx.context, dialog);
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::Error);
  EXPECT_FALSE(opened);
}

// The check runs before the compile: its problems in one list, No preset with errors.
// The real question over the list: Enter on a project with errors compiles nothing.
TEST_F(UpdateDeviceTest, EnterOnTheRealQuestionOfAProjectWithErrorsCompilesNothing) {
  for (const char* file : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"}) {
    fs::copy_file(fs::path(QM_TEST_DATA_DIR) / "check" / "errors" / file, ctx.state.ActiveProjectDir / file,
                  fs::copy_options::overwrite_existing);
  }
  Use_Project_Files();
  QtMessageBoxes boxes;
  // Differs from the fixture's context in the boxes alone: the real ones open a modal widget that
  // has to be answered by a key.
  AppContext context{ctx.state, boxes, ctx.browser, ctx.http, ctx.echo, ctx.launcher, ctx.clock};
  bool asked = false;
  test::WhenModal enter([&](QWidget& box) {
    // Shows that the question did appear; a step that stopped before it would pass the other
    // expectations as well.
    asked = true;
    // The key goes to whatever has the focus as the box opens, so the test fails if that is the
    // button that goes on.
    QTest::keyClick(box.focusWidget(), Qt::Key_Return);
  });
  Close_When_Opened();
  Update_Device(context, dialog);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(fs::exists(ctx.state.ActiveProjectDir / "bin" / "bank.bin"));
}

TEST_F(UpdateDeviceTest, ProblemsAreListedAndAskedAboutBeforeTheCompile) {
  const fs::path fixtures = fs::path(QM_TEST_DATA_DIR) / "check";
  // Copies over the files of the previous use and empties the recorders, so each half of the test
  // counts only its own boxes.
  const auto use_fixture = [&](const char* name) {
    for (const char* file : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml"}) {
      fs::copy_file(fixtures / name / file, ctx.state.ActiveProjectDir / file, fs::copy_options::overwrite_existing);
    }
    Use_Project_Files();
    ctx.boxes.shown.clear();
    ctx.boxes.lists.clear();
  };
  use_fixture("errors");
  Update_Device(ctx.context, dialog);  // the queue of answers is empty: No
  ASSERT_EQ(ctx.boxes.lists.size(), 1u);
  const ListQuestion& asked = ctx.boxes.lists[0];
  // The safe answer follows the worst finding: No when there are errors, and Yes in the second
  // half, where the fixture has only warnings. The question's text changes with it, from T2865 to
  // T2866.
  EXPECT_EQ(asked.safe, Answer::No);
  EXPECT_EQ(asked.rows.size(), 13u);
  // The test's texts are "T" and their index.
  EXPECT_EQ(asked.rows[0], (std::vector<std::string>{"T2870", "ParGen.xml", "", "T469"}));
  EXPECT_EQ(asked.rows[2][1], "DALI2_Access.xml");
  EXPECT_EQ(asked.rows[2][2], "3");
  EXPECT_EQ(asked.question, "T2865");
  EXPECT_FALSE(fs::exists(ctx.state.ActiveProjectDir / "bin" / "bank.bin"));
  EXPECT_FALSE(opened);

  use_fixture("warnings");
  Close_When_Opened();
  // One yes for the one question. Were a second one asked, the empty queue would answer it with
  // No.
  ctx.boxes.answers = {true};
  Update_Device(ctx.context, dialog);
  ASSERT_EQ(ctx.boxes.lists.size(), 1u);
  EXPECT_EQ(ctx.boxes.lists[0].safe, Answer::Yes);
  EXPECT_EQ(ctx.boxes.lists[0].rows[0][0], "T2871");
  EXPECT_EQ(ctx.boxes.lists[0].question, "T2866");
  // The first half left no bank.bin, so this one was written by the run just made.
  EXPECT_TRUE(fs::exists(ctx.state.ActiveProjectDir / "bin" / "bank.bin"));
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace qm::ui
