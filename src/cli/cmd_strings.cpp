/*
 * Prints the UI strings of the chosen language in language-file form: Strings loads the table,
 * turns it into one text and writes that to standard output.
 */
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/language_options.h"
#include "core/i18n/language_file.h"

namespace qm::cli {
namespace {

int Strings(const ParsedArgs& args, Output& out) {
  // The table is taken over into an object of its own, because the loaded language is a temporary
  // that ends with this statement.
  const UiStrings strings = Chosen_Language(args, out).strings;
  const std::string text = Lang_File_Text(strings);
  // The codes 0 and 1 are plain numbers here and have to match exit_codes below.
  if (const Status written = Write_Output("-", text); !written) return out.Fail(1, written.message());
  return 0;
}

const CommandSyntax& Strings_Syntax() {
  static const CommandSyntax syntax = {
      .program = "quillmere-cli strings",
      .description =
          "Prints the UI string table in language-file form (UTF-8): one line\n"
          "'STRn = text' per index whose text is not a single blank. A text with blanks\n"
          "at its ends is written between pilcrows, an empty text as a lone pilcrow.",
      .options = Language_Options(),
      .exit_codes = {{0, "printed"}, {1, "the output cannot be written"}, {2, "wrong arguments"}}};
  return syntax;
}

}  // namespace

const Command kStringsCommand = {
    "strings",
    "print the UI string table in language-file form",
    Strings_Syntax,
    Strings,
};

}  // namespace qm::cli
