#pragma once

#include <string>
#include <string_view>

#include "command_line/command_line.h"
#include "core/json/json_writer.h"

namespace qm::cli {

// The --json option, the same on every command that reports results.
OptionSyntax Json_Option();

// Where one command's results and errors go. Plain: results on stdout, an error as one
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
