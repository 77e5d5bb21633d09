/*
 * Carries results, warnings and errors to the right stream in plain and JSON mode. A JSON document
 * is opened by Result with the common members, extended by the command and closed by Write; Fail
 * takes the same path for errors. The free functions cover raw output to a file or standard output
 * and turn stream errors into a Status.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/base/text.h"
#include "core/platform/atomic_file.h"

namespace qm::cli {

OptionSyntax Json_Option() {
  return {"--json", "", "write the result, or the error, as one JSON document on stdout"};
}

OptionSyntax Output_File_Option(std::string_view what) {
  return {"-o", "FILE",
          "write the " + std::string(what) + " to FILE, replacing a regular file whole (a device,\n"
          "FIFO, folder or socket there is refused); - or no -o: standard output"};
}

namespace {

// The failure is said once: the stream's error mark is cleared with it.
Status Standard_Output_Failure(int error_number) {
  // Without this, the closing flush in main.cpp would find the mark still set and report the same
  // failure again.
  std::clearerr(stdout);
  return Status::Failed(std::string("cannot write standard output") +
                        (error_number != 0 ? std::string(": ") + std::strerror(error_number) : ""));
}

}  // namespace

Status Flush_Standard_Output() {
  // fflush can succeed while the error mark is left from an earlier write. errno then stays 0 and
  // the message gives no reason, instead of a stale one.
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return Status::Ok();
  return Standard_Output_Failure(errno);
}

Status Write_Output(const std::string& path, std::string_view bytes) {
  if (!path.empty() && path != "-") return Write_File_Atomically(path, bytes);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return Standard_Output_Failure(errno);
  return Flush_Standard_Output();
}

Status Output_Beside_Document(bool json, const std::string& path, std::string_view what) {
  if (!json || (!path.empty() && path != "-")) return Status::Ok();
  return Status::Failed("--json writes its document on standard output: give the " + std::string(what) +
                        " a file with -o FILE");
}

void Write_File_Member(json::Writer& document, const std::string& path, std::size_t bytes) {
  document.Key("files").Begin_Array().Begin_Object().Member("path", path).Member("bytes", bytes).End_Object().End_Array();
}

void Output::Attach_Check(check::ProjectCheck check) {
  // The check is moved into the stored function, since documents are written later, when the
  // caller's own object may be gone.
  Attach([check = std::move(check)](json::Writer& document) { check::Write_Problems(document, check); });
}

void Output::Warn(const std::string& message) {
  std::fprintf(stderr, "quillmere-cli %s: %s\n", command_.c_str(), text::Printable(message, true).c_str());
}

// `code` must not be 0: Result would mark the document "ok": true next to its "error". Attached
// members come before "error".
int Output::Fail(int code, const std::string& message) {
  Warn(message);
  if (json_) {
    json::Writer document = Result(code);
    document.Member("error", message);
    Write(document, code);
  }
  return code;
}

void Output::Line(const std::string& text) {
  // Not flushed here; Run in main.cpp flushes once the command has returned.
  if (!json_) std::printf("%s\n", text::Printable(text, true).c_str());
}

void Output::Progress(const std::string& text) {
  std::fprintf(json_ ? stderr : stdout, "%s\n", text::Printable(text, true).c_str());
  // Flushed at once so that progress shows while the work goes on, also when the stream is a pipe
  // or a file.
  std::fflush(json_ ? stderr : stdout);
}

// The object is left open on purpose: callers add members, and Write closes it. Attached members
// are written in the order they were attached, anew for each document.
json::Writer Output::Result(int exit_code) const {
  json::Writer document;
  document.Begin_Object().Member("command", command_).Member("ok", exit_code == 0).Member("exit_code", exit_code);
  for (const auto& members : attached_) members(document);
  return document;
}

int Output::Write(json::Writer& document, int code) {
  const std::string text = document.End_Object().Finish();
  // The results of both calls are not examined here: a failed write leaves the stream's error mark
  // set, and Flush_Standard_Output finds it at the end of the run.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return code;
}

std::string Output::Document_Of(const json::DumpNode& tree, int exit_code) const {
  json::DumpNode document = json::DumpNode::Object();
  // The cast expects an exit code that isn't negative; -1 would appear as 18446744073709551615.
  document.Add("command", json::DumpNode::Text(command_))
      .Add("ok", json::DumpNode::Bool(exit_code == 0))
      .Add("exit_code", json::DumpNode::Number(static_cast<std::uint64_t>(exit_code)));
  for (const auto& [key, value] : tree.members()) document.Add(key, value);
  return json::Render_Json(document);
}

}  // namespace qm::cli
