#include "ui/boot_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <string>

#include "core/platform/icmp_echo_client.h"
#include "core/platform/posix_process_launcher.h"
#include "core/update/updater_launch.h"
#include "support/file_bytes.h"
#include "support/ui_context.h"
#include "ui/update_device.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;
using Kind = test::RecordingBoxes::Shown::Kind;

QApplication& Application() {
  static int argc = 1;
  static char name[] = "boot_dialog_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's objects must not be torn down by the exit handlers.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

std::string Marker(int index) { return "T" + std::to_string(index); }

class BootDialogTest : public testing::Test {
 protected:
  BootDialogTest() {
    for (int i = 0; i < UiStrings::Lang_Str_Count; ++i) ctx.state.Strings.Set(i, Marker(i));
    ctx.state.ActiveProjectDir = ctx.workspace.Root() / "PROJECTS" / "P1";
    fs::create_directories(ctx.state.ActiveProjectDir / "bin");
  }

  void Open() {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  void Reopen() {
    dialog.hide();
    Open();
  }

  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* Box(int i) { return Find<QLineEdit>(("E_IP" + std::to_string(i)).c_str()); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (int i = 1; i <= 4; ++i) texts.push_back(Box(i)->text().toStdString());
    return texts;
  }
  void Type_Address(const std::vector<QString>& parts) {
    for (int i = 0; i < 4; ++i) Box(i + 1)->setText(parts[static_cast<size_t>(i)]);
  }
  void Execute() { Find<QPushButton>("Btn_Update")->click(); }

  // Attempts answered or timed out on the fake clock.
  void Device_Answers(bool answers) {
    ctx.echo.answer = [this, answers](const std::string&, int timeout_ms) {
      ctx.clock.now_us += (answers ? 1 : timeout_ms) * 1000;
      return answers ? EchoResult{EchoResult::Kind::Reply, 9, {}} : EchoResult{EchoResult::Kind::Timeout, 0, {}};
    };
  }

  fs::path Description() const { return ctx.workspace.Root() / "Ethernet_Update.xml"; }

  QApplication& application = Application();  // before any widget
  test::UiTestContext ctx;
  TFBoot dialog{ctx.context};
};

TEST_F(BootDialogTest, ShowsAddressAndOptionsBetweenTitleAndButtons) {
  Open();
  EXPECT_EQ(dialog.size(), QSize(449, 230));
  const struct {
    const char* name;
    bool visible;
    int top;
  } panels[] = {{"P_Title", true, 0},    {"P_IP_Address", true, 69},  {"P_Options", true, 118},
                {"P_Button", true, 190}, {"P_Eth_Search", false, -1}, {"P_Serial", false, -1}};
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
  EXPECT_EQ(Find<QCheckBox>("CB_Update_Option_Read_Back")->text(), "T818");
  EXPECT_EQ(Find<QPushButton>("Btn_Cancel")->text(), "T819");
  EXPECT_EQ(Find<QPushButton>("Btn_Update")->text(), "T820");
  EXPECT_EQ(Find<QPushButton>("Btn_Update")->toolTip(), "T835");
  EXPECT_EQ(QApplication::focusWidget(), Box(1));

  // The texts are taken afresh at every showing.
  ctx.state.Strings.Set(820, "Execute Update Firmware");
  Reopen();
  EXPECT_EQ(Find<QPushButton>("Btn_Update")->text(), "Execute Update Firmware");
}

TEST_F(BootDialogTest, AddressBoxesTakeTheLastAddressOnlyWhenItSplits) {
  ctx.state.LastIpAddress.clear();
  Open();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"0", "0", "0", "0"})) << "without a last address";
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
    QTest::keyClick(Box(i), '.');
    EXPECT_EQ(Box(i)->text(), "12");
    EXPECT_EQ(QApplication::focusWidget(), Box(i + 1));
  }
  QTest::keyClicks(Box(4), "7.");
  EXPECT_EQ(Box(4)->text(), "7");
  EXPECT_EQ(QApplication::focusWidget(), Box(4));
}

TEST_F(BootDialogTest, ShowsTheRememberedOptionAndReadBack) {
  ctx.state.LastUpdateOption = 2;
  ctx.state.LastReadBack = false;
  Open();
  EXPECT_EQ(Find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
  EXPECT_FALSE(Find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
}

TEST_F(BootDialogTest, FailedCheckShowsItsMessageAndRemembersNothing) {
  const struct {
    const char* what;
    std::function<EchoResult(const std::string&, int)> answer;
    Kind kind;
    std::string text;
  } cases[] = {
      {"no answer",
       [this](const std::string&, int timeout_ms) {
         ctx.clock.now_us += timeout_ms * 1000;
         return EchoResult{EchoResult::Kind::Timeout, 0, {}};
       },
       Kind::Warning, "T836"},
      {"address that cannot be resolved",
       [](const std::string&, int) {
         return EchoResult{EchoResult::Kind::Error, 0, {}};
       },
       Kind::Error, "T837"},
      {"no ICMP socket permitted",
       [](const std::string&, int) {
         return EchoResult{EchoResult::Kind::Error, 0, "The system does not permit ICMP echo (ping) for this user"};
       },
       Kind::Error, "T837\nThe system does not permit ICMP echo (ping) for this user"},
  };
  ctx.state.LastIpAddress = "127.0.0.9";
  Open();
  Type_Address({"127", "0", "0", "1"});
  Find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.boxes.shown.clear();
    ctx.echo.answer = c.answer;
    Execute();
    ASSERT_EQ(ctx.boxes.shown.size(), 1u);
    EXPECT_EQ(ctx.boxes.shown[0].kind, c.kind);
    EXPECT_EQ(ctx.boxes.shown[0].text, c.text);
    EXPECT_EQ(ctx.state.LastIpAddress, "127.0.0.9");
    EXPECT_EQ(ctx.state.LastUpdateOption, 0);
    EXPECT_TRUE(ctx.state.LastReadBack);
    EXPECT_FALSE(fs::exists(Description()));
    EXPECT_TRUE(ctx.launcher.started.empty());
  }
  EXPECT_EQ(ctx.echo.hosts.front(), "127.0.0.1");
}

TEST_F(BootDialogTest, DescriptionThatCannotBeWrittenStopsBeforeTheUpdater) {
  ctx.state.ExeDir = ctx.workspace.Root() / "missing folder";
  Device_Answers(true);
  Open();
  Type_Address({"127", "0", "0", "1"});
  Execute();
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::Error);
  EXPECT_TRUE(ctx.launcher.started.empty());
}

// The whole command against loopback: the real echo client and a recording updater script.
TEST(BootDialogLoopback, ReachableDeviceGetsItsDescriptionAndOneUpdaterRun) {
  IcmpEchoClient echo;
  const EchoResult probe = echo.Echo("127.0.0.1", "127.0.0.1", 2000);
  if (probe.kind == EchoResult::Kind::Error) GTEST_SKIP() << "no ICMP echo on this system: " << probe.reason;
  QApplication& application = Application();
  (void)application;
  test::UiTestContext ctx;
  for (int i = 0; i < UiStrings::Lang_Str_Count; ++i) ctx.state.Strings.Set(i, Marker(i));
  ctx.state.ActiveProjectDir = ctx.workspace.Root() / "PROJECTS" / "P1";
  const fs::path runs = ctx.workspace.Root() / "runs";
  const fs::path updater = ctx.workspace.Root() / kUpdaterFileName;
  std::ofstream(updater) << "#!/bin/sh\necho run >> '" << runs.string() << "'\n";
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

class UpdateDeviceTest : public BootDialogTest {
 protected:
  // Closes the dialog as soon as it is shown modally and notes that it opened.
  void Close_When_Opened() {
    QTimer::singleShot(0, &dialog, [this] {
      opened = dialog.isVisible();
      dialog.reject();
    });
  }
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
  std::ofstream(ctx.state.ParGenFile) << "<Par_Gen><MTCPs_IP1>";
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, &dialog, [this] {
    opened = opened || dialog.isVisible();
    dialog.reject();
  });
  closer.start(0);
  Update_Device(ctx.context, dialog);
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::Error);
  EXPECT_FALSE(fs::exists(ctx.state.ActiveProjectDir / "bin" / "bank.bin"));

  // A bin folder that cannot take the files.
  fs::remove(ctx.state.ParGenFile);
  fs::remove_all(ctx.state.ActiveProjectDir / "bin");
  ctx.boxes.shown.clear();
  Update_Device(ctx.context, dialog);
  ASSERT_EQ(ctx.boxes.shown.size(), 1u);
  EXPECT_EQ(ctx.boxes.shown[0].kind, Kind::Error);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace qm::ui
