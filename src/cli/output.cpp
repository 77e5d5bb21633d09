#include "cli/output.h"

#include <cstdio>

namespace qm::cli {

OptionSyntax Json_Option() {
  return {"--json", "", "write the result, or the error, as one JSON document on stdout"};
}

void Output::Warn(const std::string& message) {
  std::fprintf(stderr, "quillmere-cli %s: %s\n", command_.c_str(), message.c_str());
}

int Output::Fail(int code, const std::string& message) {
  Warn(message);
  if (json_) {
    json::Writer document = Result(false);
    document.Member("exit_code", code)
        .Member("error", message);
    Write(document, code);
  }
  return code;
}

void Output::Line(const std::string& text) {
  if (!json_) std::printf("%s\n", text.c_str());
}

void Output::Progress(const std::string& text) {
  std::fprintf(json_ ? stderr : stdout, "%s\n", text.c_str());
  std::fflush(json_ ? stderr : stdout);
}

json::Writer Output::Result(bool ok) const {
  json::Writer document;
  document.Begin_Object().Member("command", command_).Member("ok", ok);
  return document;
}

int Output::Write(json::Writer& document, int code) {
  const std::string text = document.End_Object().Finish();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return code;
}

}  // namespace qm::cli
