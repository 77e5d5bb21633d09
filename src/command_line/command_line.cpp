/*
 * Reads a command's arguments against its CommandSyntax and writes the help from that same table,
 * so that the two agree. Parse_Command_Line first looks for --help and --version, then walks the
 * words once, sorting them into options and positionals, and last looks for what is missing. The
 * first problem found ends the parsing with its reason. Exit_Before_Running turns the result into
 * output and an exit code, or into nothing when the program is to run.
 */
#include "command_line/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/base/build_identity.h"
#include "core/base/number_text.h"
#include "core/platform/status.h"

namespace qm::cli {
namespace {

// Compares whole words up to "--", so "-- --help" asks for nothing. Option values are not told
// apart here: "--ip --help" asks for help, while "--ip=--help" does not.
bool Asks_For(const Args& args, std::initializer_list<std::string_view> names) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (std::find(names.begin(), names.end(), arg) != names.end()) return true;
  }
  return false;
}

// A choice without a letter or digit (",", ";") is quoted, so that it reads apart from the
// commas that join the list.
std::string Choices_Text(const std::vector<std::string>& choices) {
  const auto is_word = [](const std::string& choice) {
    // The cast is needed because isalnum is undefined for the negative values a plain char can
    // hold.
    return std::any_of(choice.begin(), choice.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  };
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // Three choices a, b and c become "a, b or c": at i = 2, i + 1 equals the size and " or " is
    // used.
    if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
    text += is_word(choices[i]) ? choices[i] : "\"" + choices[i] + "\"";
  }
  return text;
}

void Wrong(ParseResult& result, std::string reason) {
  result.kind = ParseResult::Kind::Wrong;
  result.error = std::move(reason);
}

// Stores one option; fails with the reason when it cannot be taken.
Status Take_Option(const OptionSyntax& option, std::optional<std::string> inline_value, const Args& args,
                   std::size_t& i, std::map<std::string, std::string>& values) {
  // Stays empty for a flag, and this empty text is what gets stored.
  std::string value;
  if (option.value_name.empty()) {
    // Even "--flag=" is refused, since an empty inline value is still a value.
    if (inline_value) return Status::Failed(option.name + " takes no value");
  } else if (inline_value) {
    value = *inline_value;
  } else if (i + 1 < args.size()) {
    // Moves the caller's index on, so that its loop does not read the value again as an argument.
    // The next word is taken whatever it looks like, even when it starts with "-".
    value = args[++i];
  } else {
    return Status::Failed(option.name + " needs a value");
  }
  if (!option.choices.empty() && std::find(option.choices.begin(), option.choices.end(), value) == option.choices.end())
    return Status::Failed(option.name + " must be " + Choices_Text(option.choices));
  // emplace keeps the first value and reports false for a name already stored, which catches a
  // repeated flag as well.
  if (!values.emplace(option.name, value).second) return Status::Failed(option.name + " is given twice");
  return Status::Ok();
}

// Joins the names from `from` up to but not including `to`. With two required names and one given,
// the range 1 to 2 yields just the second.
std::string Names_Of(const std::vector<std::string>& names, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (text.empty() ? "" : " ") + names[i];
  return text;
}

// Lines of `text` each indented by `indent` blanks, the first one after `first`.
void Append_Indented(std::string& out, const std::string& first, std::size_t indent, const std::string& text) {
  std::string line = first;
  // Pads the label to the column, or by one blank when it is too long: "  10" with an indent of 6
  // gets two blanks.
  line.resize(std::max(indent, line.size() + 1), ' ');
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // On the last line `end` is npos, and substr cuts the oversized count down to the rest of the
    // text. An empty text still writes its label line.
    out += line + text.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
    line.assign(indent, ' ');
  }
}

std::string Usage_Line(const CommandSyntax& syntax) {
  std::string line = "usage: " + syntax.program;
  for (std::size_t i = 0; i < syntax.positionals.size(); ++i) {
    line += " " + (i < syntax.required_positionals ? syntax.positionals[i] : "[" + syntax.positionals[i] + "]");
  }
  for (const OptionSyntax& option : syntax.options) {
    const std::string form = option.value_name.empty() ? option.name : option.name + " " + option.value_name;
    line += " " + (option.required ? form : "[" + form + "]");
  }
  return line + "\n";
}

}  // namespace

// The pointer leads into `syntax.options`, so it holds only as long as that vector lives
// unchanged.
const OptionSyntax* Find_Option(const CommandSyntax& syntax, std::string_view name) {
  for (const OptionSyntax& option : syntax.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// A flag that was given yields its stored "", not the fallback; Has is the way to ask for a flag.
std::string ParsedArgs::Value_Or(std::string_view name, std::string fallback) const {
  const auto found = values_.find(std::string(name));
  return found == values_.end() ? fallback : found->second;
}

ParseResult Parse_Command_Line(const CommandSyntax& syntax, const Args& args) {
  ParseResult result;
  // Help is looked for first, so it wins when both are asked for.
  if (Asks_For(args, {"--help", "-h"})) {
    result.kind = ParseResult::Kind::Help;
    return result;
  }
  if (Asks_For(args, {"--version"})) {
    result.kind = ParseResult::Kind::Version;
    return result;
  }
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    // A lone "-" counts as a positional, and so does every word after the first "--", even another
    // "--".
    if (options_ended || !arg.starts_with("-") || arg == "-") {
      if (result.args.positionals_.size() == syntax.positionals.size()) {
        Wrong(result, "unexpected argument '" + arg + "'");
        return result;
      }
      result.args.positionals_.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=" the position is npos and the whole word is the name. The split is at the first
    // "=", so "--name=a=b" gives the value "a=b".
    const std::string name = arg.substr(0, equals);
    const OptionSyntax* option = Find_Option(syntax, name);
    if (option == nullptr) {
      Wrong(result, "unknown option '" + name + "'");
      return result;
    }
    const std::optional<std::string> inline_value =
        equals == std::string::npos ? std::nullopt : std::optional(arg.substr(equals + 1));
    // `i` goes in by reference and comes back one further when the value was the next word.
    if (const Status taken = Take_Option(*option, inline_value, args, i, result.args.values_); !taken) {
      Wrong(result, taken.message());
      return result;
    }
  }
  if (result.args.positionals_.size() < syntax.required_positionals) {
    Wrong(result, "expected " +
                      Names_Of(syntax.positionals, result.args.positionals_.size(), syntax.required_positionals));
    return result;
  }
  // Tested after all words are read, since options may stand in any order; the first missing one
  // in table order is named.
  for (const OptionSyntax& option : syntax.options) {
    if (option.required && !result.args.Has(option.name)) {
      Wrong(result, option.name + " is missing");
      return result;
    }
  }
  return result;
}

std::string Help_Text(const CommandSyntax& syntax) {
  std::string out = Usage_Line(syntax);
  if (!syntax.description.empty()) out += "\n" + syntax.description + "\n";
  // A copy, so that the two options every program has appear in the list but not in the usage line
  // above.
  std::vector<OptionSyntax> options = syntax.options;
  options.push_back({"--help, -h", "", "show this help and exit"});
  options.push_back({"--version", "", "show the version, software code and web-server setting and exit"});
  std::size_t width = 0;
  // The 1 is the blank between name and value. If "--ip A.B.C.D" is the widest, width is 4 + 7 + 1
  // = 12 and the help starts after 16 characters: two blanks, the 12 of the option and two more
  // blanks.
  for (const OptionSyntax& option : options) width = std::max(width, option.name.size() + option.value_name.size() + 1);
  out += "\noptions:\n";
  for (const OptionSyntax& option : options) {
    const std::string form = option.value_name.empty() ? option.name : option.name + " " + option.value_name;
    Append_Indented(out, "  " + form, width + 4, option.help);
  }
  if (!syntax.exit_codes.empty()) {
    out += "\nexit codes:\n";
    for (const ExitCodeSyntax& exit : syntax.exit_codes) {
      Append_Indented(out, "  " + text::Whole_Text(exit.code), 6, exit.meaning);
    }
  }
  return out;
}

std::string Version_Text(std::string_view program) {
  const std::string web_server = *kMakerWebServer == '\0' ? "none (no web access)" : kMakerWebServer;
  return std::string(program) + " " + kSoftwareVersion + "\nsoftware code: " + kSoftwareCode +
         "\nweb server: " + web_server + "\n";
}

std::optional<int> Exit_Before_Running(const CommandSyntax& syntax, const ParseResult& parsed) {
  switch (parsed.kind) {
    case ParseResult::Kind::Help:
      std::fputs(Help_Text(syntax).c_str(), stdout);
      return 0;
    case ParseResult::Kind::Version:
      // Only the program's first word is shown: "quillmere-cli update" gives "quillmere-cli".
      // Without a blank, find gives npos and the whole name stays.
      std::fputs(Version_Text(syntax.program.substr(0, syntax.program.find(' '))).c_str(), stdout);
      return 0;
    case ParseResult::Kind::Wrong:
      std::fprintf(stderr, "%s: %s (see --help)\n", syntax.program.c_str(), parsed.error.c_str());
      return syntax.usage_error_code;
    case ParseResult::Kind::Run:
      break;
  }
  return std::nullopt;
}

}  // namespace qm::cli
