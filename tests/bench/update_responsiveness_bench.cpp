// How long the configurator's windows go without service while the update dialog works: the
// largest gap between two runs of a 1 ms timer during a reachability check that nothing
// answers (5 s and a little more) and during a run of the stand-in updater (about 3 s: with no
// device its first request is sent 100 times, 30 ms apart). Each is set against the same
// dialog idling in its event loop for as long ("floor"). Everything runs in a network namespace
// of the benchmark's own, on its loopback only: there, answers to echo requests can be switched
// off for the whole namespace.

#include <benchmark/benchmark.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "core/platform/icmp_echo_client.h"
#include "core/platform/posix_process_launcher.h"
#include "core/update/updater_launch.h"
#include "support/ui_context.h"
#include "ui/boot_dialog.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

bool in_own_namespace = false;

bool Write_Text(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

bool Bring_Loopback_Up() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ::close(fd);
  return up;
}

// A network namespace with nothing but its loopback; without the privilege for one, a user
// namespace of our own first. Must run before any thread is started.
bool Enter_Own_Network_Namespace() {
  if (::unshare(CLONE_NEWNET) != 0) {
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    if (!Write_Text("/proc/self/setgroups", "deny") || !Write_Text("/proc/self/uid_map", "0 " + uid + " 1") ||
        !Write_Text("/proc/self/gid_map", "0 " + gid + " 1")) {
      return false;
    }
  }
  return Bring_Loopback_Up();
}

// For the whole namespace: its loopback answers echo requests or it does not.
bool Answer_Echo_Requests(bool answer) {
  return Write_Text("/proc/sys/net/ipv4/icmp_echo_ignore_all", answer ? "0" : "1");
}

// The largest time between two runs of a 1 ms timer, i.e. between two services of the windows.
class GapMeter {
 public:
  GapMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Note(); });
  }
  void Start() {
    largest_ = Steady::duration::zero();
    last_ = Steady::now();
    timer_.start(1);
  }
  double Stop_Ms() {
    Note();
    timer_.stop();
    return std::chrono::duration<double, std::milli>(largest_).count();
  }

 private:
  void Note() {
    const Steady::time_point now = Steady::now();
    largest_ = std::max(largest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  Steady::time_point last_;
  Steady::duration largest_{};
};

void Idle(Steady::duration duration) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(duration), &loop, &QEventLoop::quit);
  loop.exec();
}

QApplication& Application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "update_responsiveness_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// The update dialog on the real echo client, launcher and clock, in a workspace with the
// stand-in updater and a project whose bank files exist; the option "Configuration".
struct DialogUnderTest {
  DialogUnderTest() {
    ctx.state.ActiveProjectDir = ctx.workspace.Root() / "PROJECTS" / "P1";
    fs::create_directories(ctx.state.ActiveProjectDir / "bin");
    for (const char* bank : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
      std::ofstream(ctx.state.ActiveProjectDir / "bin" / bank) << std::string(64, '\0');
    }
    fs::copy_file(fs::path(QM_BIN_DIR) / qm::kUpdaterFileName, ctx.workspace.Root() / qm::kUpdaterFileName);
    ctx.state.LastIpAddress = "127.0.0.1";
    ctx.state.LastUpdateOption = 2;
    dialog.show();
  }
  void Execute() { dialog.findChild<QPushButton*>("Btn_Update")->click(); }

  QApplication& application = Application();
  qm::test::UiTestContext ctx;
  qm::IcmpEchoClient echo;
  qm::PosixProcessLauncher launcher;
  qm::SteadyClock clock;
  qm::ui::AppContext context{ctx.state, ctx.boxes, ctx.browser, ctx.http, echo, launcher, clock};
  qm::ui::TFBoot dialog{context};
};

// One Execute measured, then the idle floor for as long as it took.
void Measure_Execute(benchmark::State& state, DialogUnderTest& under_test) {
  GapMeter meter;
  double gap_ms = 0;
  double floor_ms = 0;
  double run_s = 0;
  for (auto _ : state) {
    meter.Start();
    const Steady::time_point start = Steady::now();
    under_test.Execute();
    const Steady::duration took = Steady::now() - start;
    gap_ms = meter.Stop_Ms();
    meter.Start();
    Idle(took);
    floor_ms = meter.Stop_Ms();
    run_s = std::chrono::duration<double>(took).count();
  }
  state.counters["gap_ms"] = gap_ms;
  state.counters["floor_gap_ms"] = floor_ms;
  state.counters["gap_ratio"] = floor_ms > 0 ? gap_ms / floor_ms : 0;
  state.counters["run_s"] = run_s;
}

void BM_GapDuringUnansweredCheck(benchmark::State& state) {
  if (!in_own_namespace || !Answer_Echo_Requests(false)) {
    state.SkipWithError("no network namespace of our own may be made here");
    return;
  }
  DialogUnderTest under_test;
  Measure_Execute(state, under_test);
  if (under_test.ctx.boxes.Last_Text() != under_test.ctx.state.Strings[836]) state.SkipWithError("the device answered");
}
BENCHMARK(BM_GapDuringUnansweredCheck)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_GapDuringUpdaterRun(benchmark::State& state) {
  if (!in_own_namespace || !Answer_Echo_Requests(true)) {
    state.SkipWithError("no network namespace of our own may be made here");
    return;
  }
  DialogUnderTest under_test;
  Measure_Execute(state, under_test);
  if (under_test.launcher.Exit_Code() != 2) state.SkipWithError("the updater did not run until its retries ran out");
}
BENCHMARK(BM_GapDuringUpdaterRun)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  in_own_namespace = Enter_Own_Network_Namespace();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
