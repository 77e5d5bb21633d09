/*
 * Runs the whole device update against fakes and a temporary workspace, then checks how each
 * outcome becomes a message for the user. The fixture prepares a request with a sound set of
 * files. A test scripts the echo client, the launcher or the progress object, calls Run, and reads
 * back the outcome and what the fakes recorded. The sequence under test goes from the flash plan
 * to the reachability check, the update description and then the updater, so a test of one stage
 * must let the earlier ones succeed. The message table at the end needs no fixture, as it builds
 * its outcomes by hand.
 */
#include "core/update/device_update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/i18n/language_file.h"
#include "core/update/flash_plan.h"
#include "support/fakes.h"
#include "support/temp_workspace.h"
#include "support/update_files.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using Kind = DeviceUpdateOutcome::Kind;

// Microseconds in a millisecond, since the fake clock counts in microseconds.
constexpr std::int64_t kMs = 1000;

// Takes the place of the window during an update: it keeps what the sequence reports and can ask
// for a cancel by returning false from a pause.
class RecordingProgress final : public UpdateProgress {
 public:
  void Attempt_Started(int attempt) override { attempts.push_back(attempt); }
  // The count goes up before the comparison, so cancel_at_pause = 3 returns false on the third
  // call, and 0 never matches because the first value compared is 1.
  bool Check_Pause() override { return ++pauses != cancel_at_pause; }
  void Updater_Pause(std::int64_t elapsed_ms) override { updater_elapsed_ms.push_back(elapsed_ms); }
  std::vector<int> attempts;
  int pauses = 0;
  int cancel_at_pause = 0;  // 0: never
  std::vector<std::int64_t> updater_elapsed_ms;
};

// The members are public because the table lambdas below reach them through a reference to this
// base class, which protected access from a derived test class would not allow.
class DeviceUpdateSequenceTest : public testing::Test {
 public:
  DeviceUpdateSequenceTest() {
    request.address = {"127", "0", "0", "1"};
    request.exe_dir = workspace.Root();
    request.master_dir = workspace.Root() / "MASTER";
    request.active_project_dir = workspace.Root() / "PROJECTS" / "P1";
    // The folders in the request must be set before this call, which writes the files that the
    // request points to.
    test::Write_Update_Files(request);
  }
  // Every attempt answered after 1 ms, or none answered.
  void Device_Answers(bool answers) {
    // The flag is captured by value because the lambda is called later, from Run, when the
    // parameter is gone.
    echo.answer = [answers](const std::string&) {
      return answers ? test::FakeEchoClient::Reply_After(1) : test::FakeEchoClient::No_Reply();
    };
  }
  // Works on the request and fakes as they stand at the call, so a test can change them and run
  // again; what the fakes have recorded adds up over the runs.
  DeviceUpdateOutcome Run() { return Run_Device_Update(request, {echo, launcher, clock, progress}); }
  // Looks in the workspace root, whatever exe_dir a test has put in the request.
  fs::path Description() const { return workspace.Root() / kUpdateDescriptionFileName; }

  test::TempWorkspace workspace;
  // Members are initialised in the order of declaration, so the clock must stay above the echo
  // client that is built from it.
  test::FakeClock clock;
  test::FakeEchoClient echo{clock};
  test::FakeProcessLauncher launcher;
  RecordingProgress progress;
  UpdateRequest request;
};

TEST_F(DeviceUpdateSequenceTest, ReachableDeviceGetsTheDescriptionAndOneUpdaterRunFromTheWorkspace) {
  Device_Answers(true);
  launcher.exit_code = 0;
  const DeviceUpdateOutcome outcome = Run();
  EXPECT_EQ(outcome.kind, Kind::UpdaterEnded);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_TRUE(outcome.Passed_Check());
  // The four address parts arrive joined by dots, and twice, because a device that answers at once
  // is asked two times before it passes.
  EXPECT_EQ(echo.hosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
  EXPECT_EQ(progress.attempts, (std::vector<int>{1, 2}));
  EXPECT_TRUE(fs::exists(Description()));
  EXPECT_EQ(launcher.started, (std::vector<fs::path>{workspace.Root() / kUpdaterFileName}));
}

// Each row stops the sequence at another point. The launcher's record is not cleared between rows,
// so a start in one row would also fail the rows after it.
TEST_F(DeviceUpdateSequenceTest, AnUpdateThatStopsBeforeTheUpdaterWritesAndStartsNothingAfterItsStep) {
  const struct {
    const char* what;
    std::function<void(DeviceUpdateSequenceTest&)> arrange;
    Kind kind;
    bool description_written;
  } cases[] = {
      {"no answer", [](DeviceUpdateSequenceTest& t) { t.Device_Answers(false); }, Kind::DeviceNotFound, false},
      {"echo error",
       [](DeviceUpdateSequenceTest& t) {
         t.echo.answer = [](const std::string&) { return test::FakeEchoClient::Error("refused"); };
       },
       Kind::CheckFailed, false},
      {"cancelled in the third pause",
       [](DeviceUpdateSequenceTest& t) {
         t.Device_Answers(false);
         // An unanswered attempt lasts 41 pauses, so the third pause falls inside the first
         // attempt.
         t.progress.cancel_at_pause = 3;
       },
       Kind::Cancelled, false},
      {"description cannot be written",
       [](DeviceUpdateSequenceTest& t) {
         t.Device_Answers(true);
         // Nothing creates this folder. The device answers here, so the run gets past the check
         // and fails only when it writes the description.
         t.request.exe_dir = t.workspace.Root() / "missing folder";
       },
       Kind::DescriptionFailed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceUpdateSequenceTest& t = *this;
    // Puts the pause count back to 0. Without this the pauses of the unanswered row would already
    // be past 3, and the cancel in the third pause would never come.
    t.progress = {};
    // Undoes the folder change of the last row, so that rows can be added after it or reordered.
    t.request.exe_dir = workspace.Root();
    c.arrange(t);
    const DeviceUpdateOutcome outcome = Run();
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(fs::exists(Description()), c.description_written);
    EXPECT_TRUE(launcher.started.empty());
  }
}

// The device would answer, so only the plan can stop these runs. The size rows go one byte over
// the limit: the web pages, for example, are resized to the space from 0x350000 to the end of the
// flash, plus 1.
TEST_F(DeviceUpdateSequenceTest, FilesThatDoNotFitTheirFlashStopTheUpdateBeforeAnyEcho) {
  Device_Answers(true);
  const struct {
    const char* what;
    std::function<void(const UpdateRequest&)> arrange;
    const char* named;
  } cases[] = {
      {"firmware longer than its room before the configuration",
       [](const UpdateRequest& r) {
         // The room is 0x66000 - 0x8000 = 0x5E000, or 385024 bytes, and the file gets 385025.
         std::ofstream(r.master_dir / "Sim40516.sim", std::ios::binary) << std::string(0x66000 - 0x8000 + 1, 'x');
       },
       "Sim40516.sim"},
      {"web pages past the end of the ESP32 flash",
       [](const UpdateRequest& r) { fs::resize_file(r.master_dir / "web_files_dali.bin", kFlashSize - 0x350000 + 1); },
       "web_files_dali.bin"},
      {"a bank file missing",
       [](const UpdateRequest& r) { fs::remove(r.active_project_dir / "bin" / "bank_ESP32_2.bin"); },
       "bank_ESP32_2.bin"},
      {"a folder in place of the firmware",
       [](const UpdateRequest& r) {
         // The file has to go first, since a folder cannot be created under a name that a file
         // still holds.
         fs::remove(r.master_dir / "Sim40516_ESP32.sim");
         fs::create_directory(r.master_dir / "Sim40516_ESP32.sim");
       },
       "folder"},
  };
  UiStrings strings;
  Init_Lang_Table(strings);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both folders are rebuilt for each row, so that the damage done by one row cannot be what
    // stops the next.
    fs::remove_all(workspace.Root() / "MASTER");
    fs::remove_all(request.active_project_dir);
    test::Write_Update_Files(request);
    c.arrange(request);
    const DeviceUpdateOutcome outcome = Run();
    EXPECT_EQ(outcome.kind, Kind::PlanRefused);
    EXPECT_THAT(outcome.detail, testing::HasSubstr(c.named));
    EXPECT_FALSE(outcome.Passed_Check());
    const UpdateMessage message = Outcome_Message(outcome, strings);
    EXPECT_EQ(message.kind, UpdateMessage::Kind::Error);
    // The message is a heading from the language table, a line break, and then the detail that
    // names the file.
    EXPECT_THAT(message.text, testing::StartsWith(strings[3000] + "\n"));
    EXPECT_THAT(message.text, testing::HasSubstr(c.named));
  }
  // The echo record is never cleared in the loop, so this one look covers the runs of all rows.
  EXPECT_TRUE(echo.hosts.empty()) << "nothing was sent";
  EXPECT_FALSE(fs::exists(Description()));
  EXPECT_TRUE(launcher.started.empty());
}

// A Windows updater is started through Wine, with the updater as its argument; without a
// Wine it is not started at all.
TEST_F(DeviceUpdateSequenceTest, AWindowsUpdaterIsStartedThroughWineOrNotAtAll) {
  Device_Answers(true);
  const fs::path updater = workspace.Root() / kUpdaterFileName;
  test::Write_Windows_Program(updater);
#ifdef _WIN32
  // Windows runs a Windows updater itself: no Wine is asked for.
  request.wine = workspace.Root() / "no-such-wine";
  // A code other than 0 shows that the updater's own result is handed on unchanged.
  launcher.exit_code = 4;
  const DeviceUpdateOutcome direct = Run();
  EXPECT_EQ(direct.kind, Kind::UpdaterEnded);
  EXPECT_EQ(direct.exit_code, 4);
  EXPECT_EQ(launcher.started, (std::vector<fs::path>{updater}));
  // On Windows the test ends here; the Wine steps below are still compiled but do not run.
  return;
#endif
  const fs::path wine = workspace.Root() / "my-wine";
  std::ofstream(wine) << "#!/bin/sh\n";
  fs::permissions(wine, fs::perms::owner_all);

  // The missing Wine has to be tried first: the check for an empty launcher record would fail once
  // the run with a Wine has added its start.
  request.wine = workspace.Root() / "no-such-wine";
  EXPECT_EQ(Run().kind, Kind::UpdaterNeedsWine);
  EXPECT_TRUE(launcher.started.empty());

  request.wine = wine;
  launcher.exit_code = 4;
  const DeviceUpdateOutcome outcome = Run();
  EXPECT_EQ(outcome.kind, Kind::UpdaterEnded);
  EXPECT_EQ(outcome.exit_code, 4) << "the updater's exit code, as Wine hands it on";
  EXPECT_EQ(launcher.started, (std::vector<fs::path>{wine}));
  EXPECT_EQ(launcher.started_arguments, (std::vector<std::vector<std::string>>{{updater.string()}}));
}

TEST_F(DeviceUpdateSequenceTest, CancelStopsTheCheckAtThePauseThatSawIt) {
  Device_Answers(false);
  // The first attempt takes 41 pauses, so pause 45 is the fourth of the second attempt, at about
  // 450 ms.
  progress.cancel_at_pause = 45;  // in the second attempt
  EXPECT_EQ(Run().kind, Kind::Cancelled);
  EXPECT_EQ(progress.pauses, 45);
  EXPECT_EQ(echo.hosts.size(), 2u) << "no attempt after the cancel";
  EXPECT_LT(clock.now_us, 1000 * kMs);
}

TEST_F(DeviceUpdateSequenceTest, UpdaterWaitReportsItsTimeAndEndsAtTheBound) {
  Device_Answers(true);
  // The fake process never ends, so only the time limit can finish the wait.
  launcher.running = true;
  const DeviceUpdateOutcome outcome = Run();
  EXPECT_EQ(outcome.kind, Kind::UpdaterStillRunning);
  EXPECT_TRUE(outcome.Passed_Check());
  // Stops the test on an empty list, where front() and back() would be undefined.
  ASSERT_FALSE(progress.updater_elapsed_ms.empty());
  EXPECT_EQ(progress.updater_elapsed_ms.front(), kUpdaterPollMs);
  EXPECT_EQ(progress.updater_elapsed_ms.back(), kUpdaterWaitMs);
}

TEST(UpdateOutcomeMessage, EachEndHasItsOwnText) {
  UiStrings strings;
  Init_Lang_Table(strings);
  // An empty optional stands for an updater that was stopped and so left no exit code.
  const auto ended = [](std::optional<int> code) {
    DeviceUpdateOutcome outcome;
    outcome.kind = Kind::UpdaterEnded;
    outcome.exit_code = code;
    return outcome;
  };
  const auto of_kind = [](Kind kind, std::string detail = {}) {
    DeviceUpdateOutcome outcome;
    outcome.kind = kind;
    outcome.detail = std::move(detail);
    return outcome;
  };
  using MessageKind = UpdateMessage::Kind;
  // Codes 0 to 6 each have a text, while 7 and -1 show the general one with the number. A detail
  // goes on a second line for CheckFailed but is the whole text for DescriptionFailed.
  const struct {
    DeviceUpdateOutcome outcome;
    MessageKind kind;
    std::string text;
  } cases[] = {
      {of_kind(Kind::Cancelled), MessageKind::None, ""},
      {of_kind(Kind::DeviceNotFound), MessageKind::Warning, "Device Not Found!"},
      {of_kind(Kind::CheckFailed), MessageKind::Error, "Error!!! Check the Ip Address"},
      {of_kind(Kind::CheckFailed, "no ICMP socket"), MessageKind::Error,
       "Error!!! Check the Ip Address\nno ICMP socket"},
      {of_kind(Kind::DescriptionFailed, "cannot write x"), MessageKind::Error, "cannot write x"},
      {of_kind(Kind::UpdaterNotStarted), MessageKind::Result, "The updater could not be started"},
      {of_kind(Kind::UpdaterNeedsWine), MessageKind::Result,
       "The updater could not be started\nEthernet_Update.exe is a Windows program and no Wine was found to start it: "
       "install the package \"wine\" (apt install wine)"},
      {of_kind(Kind::UpdaterStillRunning), MessageKind::Result,
       "The updater is still running after 150 s; it goes on by itself"},
      {ended(0), MessageKind::Result, "Update done: the updater ended without errors"},
      {ended(1), MessageKind::Result, "Update failed: the update description is missing or wrong"},
      {ended(2), MessageKind::Result, "Update failed: the device did not answer"},
      {ended(3), MessageKind::Result, "Update failed: the device refused a request"},
      {ended(4), MessageKind::Result, "Update failed: the data read back differs from what was written"},
      {ended(5), MessageKind::Result, "Update failed: a file of the update cannot be read"},
      {ended(6), MessageKind::Result, "Update failed: no UDP socket could be opened"},
      {ended(7), MessageKind::Result, "The updater ended with code 7"},
      {ended(-1), MessageKind::Result, "The updater ended with code -1"},
      {ended(std::nullopt), MessageKind::Result, "The updater was stopped before it ended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const UpdateMessage message = Outcome_Message(c.outcome, strings);
    EXPECT_EQ(message.kind, c.kind);
    EXPECT_EQ(message.text, c.text);
  }
}

}  // namespace
}  // namespace qm
