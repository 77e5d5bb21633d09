#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "core/check/project_check.h"
#include "core/json/dump_tree.h"
#include "core/json/json_writer.h"
#include "core/platform/status.h"

namespace qm::cli {

// The --json option, the same on every command that reports results.
OptionSyntax Json_Option();

// The -o option of a command that writes one file: `what` is the file's kind.
OptionSyntax Output_File_Option(std::string_view what);

// Writes `bytes` where -o says: standard output for "-" or no -o, otherwise the file replaced
// atomically. Only a regular file is replaced: a device, a FIFO, a folder or a socket at the
// path is refused by name before anything is written. The failure names the system's reason.
Status Write_Output(const std::string& path, std::string_view bytes);

// Everything written to standard output reached it (flushed); otherwise why not.
Status Flush_Standard_Output();

// With --json the document takes standard output, so a command that writes something else
// (a table, a report) needs -o FILE for it: refused for "-" or no -o, naming `what`.
Status Output_Beside_Document(bool json, const std::string& path, std::string_view what);

// "files": [{"path", "bytes"}] of the one file a command wrote.
void Write_File_Member(json::Writer& document, const std::string& path, std::size_t bytes);

// Where one command's results and errors go; every line is shown through text::Printable, so
// that texts taken from files reach the terminal without their control characters. Plain:
// results on stdout, an error as one line "quillmere-cli COMMAND: message" on stderr. With
// --json the same error line goes to stderr and stdout receives exactly one JSON document,
// and nothing else. Every document begins {"command": NAME, "ok": BOOL, "exit_code": N}
// ("ok" is true for exit code 0); the result's members follow, an error's "error", and the
// members attached to the run: the project check's (check::Write_Problems) wherever the
// command ran the check, or what else explains its result, in a success and an error alike.
class Output {
 public:
  Output(std::string_view command, bool json) : command_(command), json_(json) {}

  bool json() const { return json_; }

  // Reports the failure and gives `code` back for the command to return.
  int Fail(int code, const std::string& message);

  // An error line on stderr that goes with a result still to be written.
  void Warn(const std::string& message);

  // A result line: stdout in plain mode; nothing with --json.
  void Line(const std::string& text);

  // A line about work in progress: stdout in plain mode, stderr with --json.
  void Progress(const std::string& text);

  // Members that every document of this run carries after the first three, written by
  // `members` into the object.
  void Attach(std::function<void(json::Writer&)> members) { attached_.push_back(std::move(members)); }
  // The check the command ran before its work: its problems go into the document.
  void Attach_Check(check::ProjectCheck check);

  // A result document opened with the members every document begins with; the command
  // adds its own and hands it to Write().
  json::Writer Result(int exit_code) const;
  // Closes and writes the document to stdout, flushes it; gives `code` back.
  int Write(json::Writer& document, int code);

  // The document of a result held as a tree (an object): the members every document
  // begins with, then the tree's members in their order (for commands that attach none).
  std::string Document_Of(const json::DumpNode& tree, int exit_code) const;

 private:
  std::string command_;
  bool json_;
  std::vector<std::function<void(json::Writer&)>> attached_;
};

}  // namespace qm::cli
