// Step 4 of the configurator end to end with a Windows updater: the update dialog, driven by
// keys and the mouse, starts the cross build's Ethernet_Update.exe under the real Wine against
// the Linux simulator on 127.0.0.1, inside a network namespace of the test's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"
#include "core/platform/posix_process_launcher.h"
#include "core/update/device_update.h"
#include "core/update/update_history.h"
#include "support/converter_sim.h"
#include "support/network_namespace.h"
#include "support/temp_workspace.h"
#include "support/ui_context.h"
#include "support/wine.h"
#include "ui/boot_dialog.h"
#include "ui/qt_message_boxes.h"
#include "ui/update_device.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

// Notes every window that opens modally over Step 4 other than the update dialog (a message
// box, a list of problems) and closes it with Escape, so that it fails the test instead of
// waiting for a user.
class OtherWindowCloser {
 public:
  OtherWindowCloser(const QWidget& dialog, std::string& faults) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [&dialog, &faults] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == &dialog) return;
      const auto* box = qobject_cast<QMessageBox*>(modal);
      faults += std::string("a window opened: ") + (box ? box->text().toStdString() : modal->metaObject()->className()) + "\n";
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Types the address into the dialog's boxes from the first on, as the user does ("." moves to
// the next box), and says whether the four boxes now hold it.
bool Type_Address(TFBoot& dialog, const std::string& address) {
  dialog.findChild<QLineEdit*>("E_IP1")->setFocus();
  for (const char key : address) QTest::keyClick(QApplication::focusWidget(), key);
  std::string shown;
  for (int i = 1; i <= 4; ++i) {
    if (i > 1) shown += ".";
    shown += dialog.findChild<QLineEdit*>(("E_IP" + std::to_string(i)).c_str())->text().toStdString();
  }
  return shown == address;
}

// The dialog's part of the scenario, once Step 4 has opened it: type the address, press
// "Execute Update Firmware" and read the result line under it; Escape closes the dialog.
std::string Update_From_The_Dialog(TFBoot& dialog, const UiStrings& strings) {
  if (!QTest::qWaitForWindowActive(&dialog)) return "the update dialog is not active";
  if (!Type_Address(dialog, "127.0.0.1")) return "the boxes do not hold the loopback address typed";
  QTest::mouseClick(dialog.findChild<QPushButton*>("Btn_Update"), Qt::LeftButton);
  std::string faults;
  DeviceUpdateOutcome done;
  done.kind = DeviceUpdateOutcome::Kind::UpdaterEnded;
  done.exit_code = 0;
  const std::string result = dialog.findChild<QLabel*>("L_Progress")->text().toStdString();
  if (result != Outcome_Message(done, strings).text) faults += "the result line is '" + result + "'\n";
  QTest::keyClick(&dialog, Qt::Key_Escape);
  return faults;
}

TEST(UpdateDialogUnderWine, StepFourRunsTheWindowsUpdaterAndEveryFileReachesTheFlash) {
  const fs::path windows_updater = test::Windows_Bin_Dir() / kUpdaterFileName;
  if (!fs::exists(windows_updater)) GTEST_SKIP() << "no Windows build in " << test::Windows_Bin_Dir();
  test::TempWorkspace workspace;
  const auto wine = test::Test_Wine(workspace.Root());
  if (!wine) GTEST_SKIP() << "no Wine installed";
  const fs::path master = workspace.Root() / "MASTER";
  const fs::path project = workspace.Root() / "PROJECTS" / "Hall";
  fs::create_directories(master);
  fs::create_directories(project / "bin");
  test::Write_Bytes(master / "Sim40516.sim", test::Random_Bytes(96 * 1024 + 123, 1));
  test::Write_Bytes(master / "Sim40516_ESP32.sim", test::Random_Bytes(80 * 1024 + 7, 2));
  test::Write_Bytes(master / "web_files_dali.bin", test::Random_Bytes(40 * 1024 + 1, 3));
  test::Write_Sample_Project(project);
  fs::copy_file(windows_updater, workspace.Root() / kUpdaterFileName);

  const auto faults = test::Run_In_Network_Namespace([&]() -> std::string {
    test::Simulator simulator(workspace.Root(), "127.0.0.1", 0);
    if (!simulator.Ready()) return "the simulator does not listen on 127.0.0.1";
    int argc = 1;
    char name[] = "update_dialog_wine_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ProgramState state;
    workspace.Apply_To(state);
    for (int i = 0; i < UiStrings::Table_Size; ++i) state.Strings.Set(i, "T" + std::to_string(i));
    state.ActiveProjectDir = project;
    state.ParGenFile = project / "ParGen.xml";
    state.DaliAccessFile = project / "DALI_Access.xml";
    state.Dali2AccessFile = project / "DALI2_Access.xml";
    QtMessageBoxes boxes;
    test::RecordingBrowser browser;
    test::FakeHttpClient http;
    IcmpEchoClient echo;
    PosixProcessLauncher launcher;
    SteadyClock clock;
    AppContext context{state, boxes, browser, http, echo, launcher, clock};
    TFBoot dialog(context);

    std::string faults;
    OtherWindowCloser closer(dialog, faults);
    bool opened = false;
    QTimer opening;
    opening.setInterval(10);
    QObject::connect(&opening, &QTimer::timeout, &dialog, [&] {
      if (QApplication::activeModalWidget() != &dialog) return;
      opening.stop();
      opened = true;
      faults += Update_From_The_Dialog(dialog, state.Strings);
    });
    opening.start();
    Update_Device(context, dialog);
    if (!opened) faults += "Step 4 did not open the update dialog\n";
    if (state.LastIpAddress != "127.0.0.1") faults += "the address remembered is " + state.LastIpAddress + "\n";
    return faults;
  });
  if (!faults) GTEST_SKIP() << "this system permits no private network namespace";
  ASSERT_EQ(*faults, "");

  EXPECT_EQ(test::Misplaced_Files(test::Flash_Places(master, project), workspace.Root()), "");
  const Result<UpdateHistory> read = Read_Update_History(project);
  ASSERT_TRUE(read.ok()) << read.message();
  const UpdateHistory& history = *read;
  ASSERT_EQ(history.records.size(), 1U);
  EXPECT_EQ(history.records[0].address, "127.0.0.1");
  EXPECT_EQ(history.records[0].exit_code, 0);
}

}  // namespace
}  // namespace qm::ui
