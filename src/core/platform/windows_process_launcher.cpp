/*
 * Starts a program with CreateProcessW inside a job object and follows it until it ends. Start
 * builds a quoted command line, a merged environment block and the list of handles to be
 * inherited, creates the program suspended, puts it in the job and then lets it run. From then on
 * the process handle is the state the other methods share: Is_Running notices the end, stores the
 * exit code and drops the handle, and Stop and Exit_Code go through it. The job is made once,
 * serves later starts too and is closed last, by the destructor.
 */
#include "core/platform/windows_process_launcher.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string_view>

#include "core/platform/windows_text.h"

namespace qm {
namespace {

// Exit code of the programs that Stop ends (reported as no exit code of their own).
constexpr UINT kStoppedExitCode = 1;

// Takes the handle by reference and leaves it null, so that closing it again does nothing.
void Close(void*& handle) {
  if (handle != nullptr) ::CloseHandle(handle);
  handle = nullptr;
}

// One argument as CommandLineToArgvW reads it back: quoted when it is empty or holds a space, a
// tab or a quote; backslashes are doubled only where a quote follows them.
void Append_Quoted(std::wstring& line, const std::wstring& argument) {
  // An empty argument must go on to the quotes: written bare it would vanish from the line and
  // shift the arguments after it.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each backslash is doubled and one more escapes the quote itself: a\"b is
    // written as "a\\\"b". Before any other character the held-back backslashes go out as they
    // are.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The name of an entry in upper case: "Path=C:\bin" gives "PATH". The search for '=' starts at the
// second character because Windows keeps entries such as "=C:=C:\dir", whose name, "=C:", begins
// with that sign.
std::wstring Name_Of(std::wstring_view entry) {
  std::wstring name(entry.substr(0, entry.find(L'=', 1)));
  std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towupper(c); });
  return name;
}

// This program's environment with `extra` ("NAME=value") in place of entries of the same names
// (names compare without case, as on Windows), sorted by name as CreateProcessW expects, each
// entry closed by a null and the block by another.
std::wstring Environment_Block(const std::vector<std::string>& extra) {
  std::vector<std::wstring> entries;
  for (const std::string& entry : extra) entries.push_back(windows::Wide_Text(entry));
  // Compares only with the first `count` entries, those from `extra`; the inherited ones are added
  // behind them. The vector is held by reference because it grows while this is in use.
  const auto replaced = [&entries, count = entries.size()](std::wstring_view entry) {
    return std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count),
                       [&entry](const std::wstring& e) { return Name_Of(e) == Name_Of(entry); });
  };
  wchar_t* inherited = ::GetEnvironmentStringsW();
  // The system's block is a run of null-terminated entries closed by an empty one, so each step
  // skips the text and its null.
  for (const wchar_t* entry = inherited; entry != nullptr && *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    if (!replaced(entry)) entries.emplace_back(entry);
  }
  if (inherited != nullptr) ::FreeEnvironmentStringsW(inherited);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::wstring& a, const std::wstring& b) { return Name_Of(a) < Name_Of(b); });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  return block + L'\0';
}

// A job whose processes all end when its last handle is closed.
HANDLE Make_Job() {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // Without the limit the job would not end its processes on closing, so a job that refuses it is
  // given up.
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

// Inheritable copies of the standard handles a started program gets; closed when this goes.
class ChildHandles {
 public:
  // With a descriptor, output and error both go to the file behind it. The copies belong to this
  // object; the descriptor and this program's own standard handles stay open.
  explicit ChildHandles(int output_fd) {
    const HANDLE output =
        output_fd >= 0 ? reinterpret_cast<HANDLE>(::_get_osfhandle(output_fd)) : ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = output_fd >= 0 ? output : ::GetStdHandle(STD_ERROR_HANDLE);
    input_ = Inheritable(::GetStdHandle(STD_INPUT_HANDLE));
    output_ = Inheritable(output);
    error_ = Inheritable(error);
  }
  ~ChildHandles() {
    for (HANDLE handle : {input_, output_, error_}) {
      if (handle != nullptr) ::CloseHandle(handle);
    }
  }
  ChildHandles(const ChildHandles&) = delete;
  ChildHandles& operator=(const ChildHandles&) = delete;

  // A handle that could not be copied is null here: the program then starts without that stream.
  void Fill(STARTUPINFOW& info) const {
    info.dwFlags |= STARTF_USESTDHANDLES;
    info.hStdInput = input_;
    info.hStdOutput = output_;
    info.hStdError = error_;
  }
  // The handles the program inherits: these and no other of this program.
  std::vector<HANDLE> List() const {
    std::vector<HANDLE> list;
    for (HANDLE handle : {input_, output_, error_}) {
      // Null handles are left out, so the list can be empty; InheritedHandles then makes no
      // attribute list and Start turns inheritance off.
      if (handle != nullptr && std::find(list.begin(), list.end(), handle) == list.end()) list.push_back(handle);
    }
    return list;
  }

 private:
  // The copy alone is made inheritable, so the original handle keeps its own setting.
  static HANDLE Inheritable(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    const HANDLE self = ::GetCurrentProcess();
    return ::DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) ? copy : nullptr;
  }

  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  HANDLE error_ = nullptr;
};

// The attribute list that limits what a started program inherits to `handles`.
class InheritedHandles {
 public:
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    if (handles_.empty()) return;
    // The first call is expected to fail: it only reports the size the list needs, and the second
    // one sets up the list in storage of that size.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<unsigned char[]>(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      storage_.reset();
      return;
    }
    // Set only after the list is initialized, as the destructor must not delete one that is not.
    list_ = list;
    ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                handles_.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  ~InheritedHandles() {
    if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  // The attribute list keeps a pointer to this array instead of a copy, so the array has to live
  // as long as the list does.
  std::vector<HANDLE> handles_;
  std::unique_ptr<unsigned char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

// The program itself comes first, as argument zero. For C:\a b\p.exe with the arguments x and an
// empty one, the line is "C:\a b\p.exe" x "".
std::wstring Windows_Command_Line(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::wstring line;
  Append_Quoted(line, program.wstring());
  for (const std::string& argument : arguments) {
    line += L' ';
    Append_Quoted(line, windows::Wide_Text(argument));
  }
  return line;
}

// Closing the process handle ends nothing; closing the job's last handle ends whatever still runs
// in it.
WindowsProcessLauncher::~WindowsProcessLauncher() {
  Close_Process();
  Close(job_);
}

// Forgets the program started before, with its exit code, but does not end it: it stays in the
// job, where Stop or the destructor reaches it.
Status WindowsProcessLauncher::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  Close_Process();
  exit_code_.reset();
  stopped_ = false;
  const auto failure = [&program](DWORD error) {
    return Status::Failed("cannot start " + program.string() + ": " + windows::Error_Text(error));
  };
  if (job_ == nullptr && (job_ = Make_Job()) == nullptr) return failure(::GetLastError());

  std::wstring command_line = Windows_Command_Line(program, arguments);
  std::wstring environment = Environment_Block(environment_);
  // Both objects must outlive CreateProcessW, which reads the handles and the attribute list; the
  // copies are closed when Start returns.
  const ChildHandles handles(output_fd_);
  const InheritedHandles inherited(handles.List());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  handles.Fill(startup.StartupInfo);
  startup.lpAttributeList = inherited.get();
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                      (inherited.get() != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
  // CreateProcessW may write into the command line, hence the modifiable buffer. Inheritance is on
  // only together with the attribute list; alone it would hand over every inheritable handle of
  // this program.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, inherited.get() != nullptr, flags,
                        environment.data(), nullptr, &startup.StartupInfo, &started)) {
    return failure(::GetLastError());
  }
  if (!::AssignProcessToJobObject(job_, started.hProcess)) {
    // Read before the clean-up calls, which can change the last error. The program is still
    // suspended here and has run none of its code.
    const DWORD error = ::GetLastError();
    ::TerminateProcess(started.hProcess, kStoppedExitCode);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return failure(error);
  }
  ::ResumeThread(started.hThread);
  ::CloseHandle(started.hThread);
  // The handle now belongs to the launcher, until Close_Process closes it.
  process_ = started.hProcess;
  return Status::Ok();
}

void WindowsProcessLauncher::Stop() {
  // Asked first, so that a program that has already ended by itself keeps its own exit code
  // instead of counting as stopped.
  if (!Is_Running()) return;
  stopped_ = true;
  ::TerminateJobObject(job_, kStoppedExitCode);
}

// More than a query: the first call after the end stores the exit code and closes the handle, and
// later calls return at the null check.
bool WindowsProcessLauncher::Is_Running() {
  if (process_ == nullptr) return false;
  if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) return true;
  DWORD code = 0;
  // Codes above the range of int come out negative: 0xC0000005 is stored as -1073741819.
  if (!stopped_ && ::GetExitCodeProcess(process_, &code)) exit_code_ = static_cast<int>(code);
  Close_Process();
  return false;
}

void WindowsProcessLauncher::Wait_For_End(Clock& clock, std::int64_t duration_us) {
  if (process_ == nullptr) {
    clock.Sleep_Us(duration_us);
    return;
  }
  // Rounded up to whole milliseconds: 1 us waits 1 ms, 1001 us wait 2 ms. Rounding down would make
  // a wait below 1 ms return at once and a polling caller spin.
  const auto timeout_ms = static_cast<DWORD>((duration_us + 999) / 1000);
  // A failed wait returns immediately, so the time is slept instead.
  if (::WaitForSingleObject(process_, timeout_ms) == WAIT_FAILED) clock.Sleep_Us(duration_us);
}

// Nothing while the program runs, after Stop ended it or when none was started. Is_Running brings
// the stored code up to date first, so callers need not.
std::optional<int> WindowsProcessLauncher::Exit_Code() {
  if (Is_Running()) return std::nullopt;
  return exit_code_;
}

void WindowsProcessLauncher::Close_Process() { Close(process_); }

}  // namespace qm
