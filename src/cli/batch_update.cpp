#include "cli/batch_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cli/device_check.h"
#include "cli/update_steps.h"
#include "core/app/workspace.h"
#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/dali/table_csv.h"
#include "core/i18n/language_file.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"
#include "core/platform/system_process_launcher.h"
#include "core/update/device_address.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxJobs = 64;
constexpr const char* kUpdaterLog = "Ethernet_Update.log";

struct Target {
  int line = 0;                 // in the targets file
  std::string project_text;     // as the file names it
  fs::path project_dir;         // absolute
  std::array<std::string, 4> address;
  std::string host;             // "A.B.C.D"
  int option = 0;
  bool read_back = true;
};

struct TargetResult {
  UpdateEnd end;
  double seconds = 0;
  fs::path kept;         // the private workspace: kept for its log only when the target failed
  bool stopped = false;  // ended or never started because of Ctrl+C
};

std::string Trimmed(const std::string& text) { return std::string(text::Trim(text)); }

bool Is_Skipped_Row(const std::vector<std::string>& row, bool first) {
  const std::string head = row.empty() ? "" : Trimmed(row[0]);
  if (head.empty() && row.size() <= 1) return true;
  if (head.starts_with("#")) return true;
  // A header names the first column "project" (a path there is a target).
  return first && text::Equal_Ignoring_Case(head, "project");
}

// One target from a row of the file; the reason when the row does not read.
Result<Target> Target_Of(const std::vector<std::string>& row, int line, const fs::path& base) {
  const auto wrong = [line](const std::string& why) {
    return Result<Target>::Failed("line " + text::Whole_Text(line) + ": " + why);
  };
  if (row.size() != 4) return wrong("expected 4 fields (project folder, address, option, read-back), got " +
                                    text::Whole_Text(row.size()));
  Target target;
  target.line = line;
  target.project_text = Trimmed(row[0]);
  if (target.project_text.empty()) return wrong("no project folder");
  target.project_dir = fs::absolute(base / target.project_text).lexically_normal();
  const auto address = Address_Argument(Trimmed(row[1]));
  if (!address) return wrong(address.message());
  target.address = *address;
  target.host = Join_Address(*address);
  const std::string option = Trimmed(row[2]);
  if (option != "0" && option != "1" && option != "2") return wrong("the option must be 0, 1 or 2");
  target.option = option[0] - '0';
  const std::string read_back = Trimmed(row[3]);
  if (read_back != "0" && read_back != "1") return wrong("the read-back must be 0 or 1");
  target.read_back = read_back == "1";
  return target;
}

Result<std::vector<Target>> Read_Targets(const fs::path& file) {
  using Targets = Result<std::vector<Target>>;
  const Result<std::string> bytes = dali::Read_Csv_File(file);
  if (!bytes) return Targets::Failed(bytes.message());
  // Read as an import reads a table, so that a file a spreadsheet saved (with a byte-order
  // mark, or ";" between the fields) lists the same targets.
  std::string decoded;
  const text::DelimitedRecords read = dali::Read_Csv_Records(*bytes, decoded);
  if (read.problem) {
    return Targets::Failed(file.string() + ": " + dali::Csv_Problem_Message(*read.problem, Built_In_Strings()));
  }
  std::vector<Target> targets;
  std::set<std::string> hosts;
  const fs::path base = file.parent_path();
  for (std::size_t i = 0; i < read.records.size(); ++i) {
    const text::DelimitedRecord& record = read.records[i];
    const std::vector<std::string> row(record.fields.begin(), record.fields.end());
    const int line = record.lines.front();
    if (Is_Skipped_Row(row, i == 0)) continue;
    Result<Target> target = Target_Of(row, line, base);
    if (!target) return Targets::Failed(file.string() + ": " + target.message());
    // Two updates of one converter at once would write over each other.
    if (!hosts.insert(target->host).second) {
      return Targets::Failed(file.string() + ": line " + text::Whole_Text(line) + ": " + target->host +
                             " is listed twice");
    }
    targets.push_back(std::move(*target));
  }
  if (targets.empty()) return Targets::Failed(file.string() + ": no target");
  return targets;
}

// Set by Ctrl+C (SIGINT) while a batch runs: no further target starts, and the updaters
// that run are asked to end.
std::atomic<bool> g_stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void Stop_Batch(int) { g_stopped = true; }

// Ctrl+C stops the batch for as long as this lives; the previous handling comes back after.
#ifdef _WIN32
// (The C runtime calls the handler on a thread of its own when the console sends Ctrl+C.)
class InterruptHandling {
 public:
  InterruptHandling() {
    g_stopped = false;
    previous_ = std::signal(SIGINT, Stop_Batch);
  }
  ~InterruptHandling() { std::signal(SIGINT, previous_); }
  InterruptHandling(const InterruptHandling&) = delete;
  InterruptHandling& operator=(const InterruptHandling&) = delete;

 private:
  void (*previous_)(int) = nullptr;
};
#else
class InterruptHandling {
 public:
  InterruptHandling() {
    g_stopped = false;
    struct sigaction action {};
    action.sa_handler = Stop_Batch;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptHandling() { ::sigaction(SIGINT, &previous_, nullptr); }
  InterruptHandling(const InterruptHandling&) = delete;
  InterruptHandling& operator=(const InterruptHandling&) = delete;

 private:
  struct sigaction previous_ {};
};
#endif

// A batch's update without windows: Ctrl+C ends the check and stops the updater.
class BatchProgress final : public UpdateProgress {
 public:
  explicit BatchProgress(SystemProcessLauncher& launcher) : launcher_(launcher) {}
  void Attempt_Started(int) override {}
  bool Check_Pause() override { return !g_stopped; }
  void Updater_Pause(std::int64_t) override {
    if (g_stopped) launcher_.Stop();
  }

 private:
  SystemProcessLauncher& launcher_;
};

#ifdef _WIN32
// Copies one regular file; no updater runs yet to inherit what the copy opens.
Status Copy_File(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::copy_file(from, to, ec)) return Status::Ok();
  return Status::Failed("cannot copy " + from.string() + ": " + ec.message());
}
#else
Status Copy_Failure(const fs::path& path, int error_number) {
  return Status::Failed("cannot copy " + path.string() + ": " + std::strerror(error_number));
}

// Copies one regular file through descriptors that no child can inherit (close-on-exec),
// both closed before it returns.
Status Copy_File(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Copy_Failure(from, errno);
  struct stat info {};
  const int out = ::fstat(in, &info) == 0
                      ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777)
                      : -1;
  int error_number = out < 0 ? errno : 0;
  std::vector<char> buffer(1 << 16);
  while (error_number == 0) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error_number = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t put = 0; put < got && error_number == 0;) {
      const ssize_t written = ::write(out, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (written > 0) put += written;
      if (written < 0 && errno != EINTR) error_number = errno;
    }
  }
  if (out >= 0 && ::close(out) != 0 && error_number == 0) error_number = errno;
  ::close(in);
  return error_number == 0 ? Status::Ok() : Copy_Failure(to, error_number);
}

#endif

// A private workspace for one target: the updater and the MASTER files of the workspace.
Status Make_Private_Workspace(const fs::path& workspace, const fs::path& copy) {
  const fs::path master = Workspace_Folders(workspace).master;
  const fs::path copied_master = Workspace_Folders(copy).master;
  std::error_code ec;
  fs::create_directories(copied_master, ec);
  if (ec) return Status::Failed("cannot make the private workspace " + copy.string() + ": " + ec.message());
  if (Status copied = Copy_File(workspace / kUpdaterFileName, copy / kUpdaterFileName); !copied) return copied;
  if (!fs::is_directory(master, ec)) return Status::Ok();
  for (fs::recursive_directory_iterator it(master, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path to = copied_master / fs::relative(it->path(), master);
    if (it->is_directory(ec)) {
      fs::create_directory(to, ec);
    } else if (it->is_regular_file(ec)) {
      if (Status copied = Copy_File(it->path(), to); !copied) return copied;
    }
  }
  if (ec) return Status::Failed("cannot make the private workspace " + copy.string() + ": " + ec.message());
  return Status::Ok();
}

// Every private workspace of the run, made, closed and flushed to disk before the first updater
// starts: no copy is open for writing while a program is started (execve would meet ETXTBSY).
void Make_Private_Workspaces(const std::vector<Target>& targets, std::vector<TargetResult>& results,
                             std::vector<bool>& ready, const fs::path& workspace, const fs::path& batch) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!ready[i]) continue;
    results[i].kept = batch / text::Whole_Text(targets[i].line);
    if (const Status made = Make_Private_Workspace(workspace, results[i].kept); !made) {
      results[i].end = {kUpdateUpdaterNotStarted, targets[i].host + ": " + made.message()};
      ready[i] = false;
    }
  }
#ifndef _WIN32
  const int folder = ::open(batch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::syncfs(folder);
    ::close(folder);
  }
#endif
}

// The composed device update of one target in its private workspace `copy`.
TargetResult Update_Target(const Target& target, const fs::path& copy, const fs::path& wine) {
  const auto started = std::chrono::steady_clock::now();
  TargetResult result;
  result.kept = copy;
#ifdef _WIN32
  const int log = ::_wopen((copy / kUpdaterLog).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
#else
  const int log = ::open((copy / kUpdaterLog).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
#endif
  UpdateRequest request =
      Request_In_Workspace(target.address, target.option, target.read_back, copy, target.project_dir);
  request.wine = wine;
  IcmpEchoClient echo;
  // The updater's lines go to its log, or to stderr when there is none: never to stdout,
  // which holds the progress and the summary. It runs without its window.
  SystemProcessLauncher launcher(log >= 0 ? log : STDERR_FILENO, {Headless_Updater()});
  SteadyClock clock;
  BatchProgress progress(launcher);
  result.end = End_Of(Run_Device_Update(request, {echo, launcher, clock, progress}), target.host);
  if (log >= 0) ::close(log);
  if (g_stopped && result.end.exit_code != kUpdateDone) {
    result.end.line = target.host + ": stopped by Ctrl+C";
    result.stopped = true;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

// A folder of its own under the system's temporary folder for this run's private workspaces.
Result<fs::path> Make_Batch_Folder() {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
#ifdef _WIN32
  // The user's own temporary folder; a name not yet taken.
  for (unsigned attempt = 0; !ec && attempt < 100; ++attempt) {
    const fs::path folder = temp / ("quillmere-update-" + text::Whole_Text(::_getpid()) + "-" + text::Whole_Text(attempt));
    if (fs::create_directory(folder, ec)) return folder;
  }
  return Result<fs::path>::Failed("cannot make a folder in " + temp.string());
#else
  std::string pattern = ((ec ? fs::path("/tmp") : temp) / "quillmere-update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return Result<fs::path>::Failed("cannot make a folder in " + temp.string());
  return fs::path(pattern);
#endif
}

std::string Progress_Line(std::size_t done, std::size_t total, const Target& target, const TargetResult& result) {
  return "[" + text::Whole_Text(done) + "/" + text::Whole_Text(total) + "] " + target.host + " " + target.project_text +
         ": " + (result.end.exit_code == kUpdateDone ? "ok" : "FAILED") + " - " + result.end.line;
}

// Runs every target whose project is ready, up to `jobs` at once; prints a line as each ends.
void Run_Targets(const std::vector<Target>& targets, std::vector<TargetResult>& results,
                 const std::vector<bool>& ready, const BatchSettings& settings, Output& out) {
  std::atomic<std::size_t> next{0};
  std::size_t done = 0;
  std::mutex report;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!ready[i]) out.Progress(Progress_Line(++done, targets.size(), targets[i], results[i]));
  }
  const auto work = [&] {
    for (std::size_t i; (i = next++) < targets.size();) {
      if (!ready[i]) continue;
      if (g_stopped) {
        results[i].end = {kUpdateUpdaterNotStarted, targets[i].host + ": not started, stopped by Ctrl+C"};
        results[i].stopped = true;
      } else {
        results[i] = Update_Target(targets[i], results[i].kept, settings.wine);
      }
      const std::lock_guard<std::mutex> lock(report);
      out.Progress(Progress_Line(++done, targets.size(), targets[i], results[i]));
    }
  };
  std::vector<std::thread> workers;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(settings.jobs), targets.size());
  for (std::size_t j = 0; j < count; ++j) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text + "  ";
}

void Print_Summary(const std::vector<Target>& targets, const std::vector<TargetResult>& results, Output& out) {
  std::size_t project_width = 7;
  for (const Target& target : targets) project_width = std::max(project_width, target.project_text.size());
  out.Line("");
  out.Line(Padded("line", 4) + Padded("address", 15) + Padded("project", project_width) + "option  read-back  " +
           "exit  seconds  result");
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& target = targets[i];
    const TargetResult& result = results[i];
    std::string line = Padded(text::Whole_Text(target.line), 4) + Padded(target.host, 15) +
                       Padded(target.project_text, project_width) + Padded(text::Whole_Text(target.option), 6) +
                       Padded(target.read_back ? "1" : "0", 9) + Padded(text::Whole_Text(result.end.exit_code), 4) +
                       Padded(text::Fixed_Text(result.seconds, 1), 7) + result.end.line;
    if (!result.kept.empty()) line += " (log: " + (result.kept / kUpdaterLog).string() + ")";
    out.Line(line);
  }
}

void Write_Json_Summary(const std::vector<Target>& targets, const std::vector<TargetResult>& results,
                        std::size_t failed, Output& out) {
  const int code = failed == 0 ? kUpdateDone : kUpdateTargetsFailed;
  json::Writer document = out.Result(code);
  if (failed > 0) {
    document.Member("error", text::Whole_Text(failed) + " of " + text::Whole_Text(targets.size()) + " targets failed");
  }
  document.Member("updated", targets.size() - failed).Member("failed", failed).Key("targets").Begin_Array();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const TargetResult& result = results[i];
    document.Begin_Object()
        .Member("line", targets[i].line)
        .Member("project", targets[i].project_text)
        .Member("address", targets[i].host)
        .Member("option", targets[i].option)
        .Member("read_back", targets[i].read_back)
        .Member("ok", result.end.exit_code == kUpdateDone)
        .Member("exit_code", result.end.exit_code)
        .Member("result", result.end.line)
        .Key("seconds")
        .Number_Text(text::Fixed_Text(result.seconds, 6));
    if (!result.kept.empty()) document.Member("log", (result.kept / kUpdaterLog).string());
    document.End_Object();
  }
  document.End_Array();
  out.Write(document, code);
}

}  // namespace

std::optional<int> Jobs_Count(const std::string& text) {
  const std::optional<std::int64_t> jobs = text::Whole_Number(text);
  if (!jobs || *jobs < 1 || *jobs > kMaxJobs) return std::nullopt;
  return static_cast<int>(*jobs);
}

int Run_Batch_Update(const fs::path& targets_file, const BatchSettings& settings, Output& out) {
  const InterruptHandling interrupts;
  const Result<std::vector<Target>> targets = Read_Targets(targets_file);
  if (!targets) return out.Fail(kUpdateWrongArguments, targets.message());
  const Result<fs::path> batch = Make_Batch_Folder();
  if (!batch) return out.Fail(kUpdateUpdaterNotStarted, batch.message());

  // Each project once, before any update: its targets share its bank files.
  std::vector<TargetResult> results(targets->size());
  std::vector<bool> ready(targets->size(), true);
  std::map<fs::path, std::optional<UpdateEnd>> prepared;
  for (std::size_t i = 0; i < targets->size(); ++i) {
    const fs::path& project = (*targets)[i].project_dir;
    if (!prepared.count(project)) prepared[project] = Prepare_Project(project, settings.check, "update", nullptr);
    if (const auto& refused = prepared[project]) {
      results[i].end = *refused;
      ready[i] = false;
    }
  }
  Make_Private_Workspaces(*targets, results, ready, settings.workspace, *batch);
  Run_Targets(*targets, results, ready, settings, out);

  const auto failed = static_cast<std::size_t>(
      std::count_if(results.begin(), results.end(), [](const TargetResult& r) { return r.end.exit_code != kUpdateDone; }));
  std::error_code ec;
  // A failed target keeps its copy for its log; a target updated or stopped leaves nothing.
  for (TargetResult& result : results) {
    if (result.end.exit_code == kUpdateDone || result.stopped) {
      if (!result.kept.empty()) fs::remove_all(result.kept, ec);
      result.kept.clear();
    }
  }
  fs::remove(*batch, ec);  // only when empty
  if (out.json()) {
    Write_Json_Summary(*targets, results, failed, out);
  } else {
    Print_Summary(*targets, results, out);
  }
  if (failed == 0) {
    out.Line(text::Whole_Text(targets->size()) + " targets updated");
    return kUpdateDone;
  }
  const std::string message = text::Whole_Text(failed) + " of " + text::Whole_Text(targets->size()) + " targets " +
                              (g_stopped ? "not updated: stopped by Ctrl+C" : "failed");
  out.Line(message);
  out.Warn(message);
  return kUpdateTargetsFailed;
}

}  // namespace qm::cli
