#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::cli {

using Args = std::vector<std::string>;

// One option of a command: "--name VALUE", "--name=VALUE", or a flag without a value.
struct OptionSyntax {
  OptionSyntax(std::string name, std::string value_name, std::string help, bool required = false,
             std::vector<std::string> choices = {})
      : name(std::move(name)),
        value_name(std::move(value_name)),
        help(std::move(help)),
        required(required),
        choices(std::move(choices)) {}

  std::string name;        // "--ip"
  std::string value_name;  // "A.B.C.D" shown in the help; empty for a flag
  std::string help;        // one line or more, joined by '\n'
  bool required = false;
  std::vector<std::string> choices;  // the only values accepted; empty: any value
};

struct ExitCodeSyntax {
  int code;
  std::string meaning;
};

// Everything a program's command line accepts, and the text of its --help. Every
// program adds --help (-h) and --version itself; "--" ends the options.
struct CommandSyntax {
  std::string program{};                 // "quillmere-cli update"
  std::vector<std::string> positionals{};  // names of the arguments, in order ("PROJECT_DIR")
  std::size_t required_positionals = 0;  // the first ones must be given
  std::string description{};             // paragraphs after the usage line
  std::vector<OptionSyntax> options{};
  std::vector<ExitCodeSyntax> exit_codes{};  // listed in the help
  int usage_error_code = 2;              // exit code of a wrong command line
};

// The arguments of one call, checked against its CommandSyntax.
class ParsedArgs {
 public:
  bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
  // The option's value, or `fallback` when it is not given.
  std::string Value_Or(std::string_view name, std::string fallback) const;
  const std::vector<std::string>& positionals() const { return positionals_; }

 private:
  friend struct ParseResult Parse_Command_Line(const CommandSyntax& syntax, const Args& args);
  std::map<std::string, std::string> values_;  // flags map to ""
  std::vector<std::string> positionals_;
};

struct ParseResult {
  enum class Kind { Run, Help, Version, Wrong };
  Kind kind = Kind::Run;
  ParsedArgs args;
  std::string error;  // Wrong: the reason, one line
};

// The option of that name ("--ip"), or null.
const OptionSyntax* Find_Option(const CommandSyntax& syntax, std::string_view name);

// Reads `args` (the words after the program or command name). --help and --version
// anywhere win over everything else, even over a wrong argument.
ParseResult Parse_Command_Line(const CommandSyntax& syntax, const Args& args);

// The usage line, description, options and exit codes, ready for stdout.
std::string Help_Text(const CommandSyntax& syntax);

// "PROGRAM VERSION", the software code and the build's web-server setting, one per line.
std::string Version_Text(std::string_view program);

// For a program that writes plain text: prints the help or the version on stdout and
// gives 0, or prints "PROGRAM: reason (see --help)" on stderr and gives the usage error
// code; nothing when the program is to run with `parsed.args`.
std::optional<int> Exit_Before_Running(const CommandSyntax& syntax, const ParseResult& parsed);

}  // namespace qm::cli
