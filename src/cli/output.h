#pragma once

#include <string>
#include <string_view>

#include "command_line/command_line.h"
#include "core/platform/status.h"
#include "core/json/json_writer.h"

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

// Where one command's results and errors go; every line is shown through text::Printable, so
// that texts taken from files reach the terminal without their control characters. Plain: results on stdout, an error as one
// line "quillmere-cli COMMAND: message" on stderr. With --json the same error line goes
// to stderr and stdout receives exactly one JSON document, the result or the error
// ({"command", "ok": false, "exit_code", "error"}), and nothing else.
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

  // A result document opened with "command" and "ok" (true unless told); the command adds
  // its members and hands it to Write(). A document with "ok": false carries "exit_code"
  // and "error" too.
  json::Writer Result(bool ok = true) const;
  // Closes and writes the document, flushes stdout; gives `code` back.
  int Write(json::Writer& document, int code = 0);

 private:
  std::string command_;
  bool json_;
};

}  // namespace qm::cli
