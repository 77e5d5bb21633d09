/*
 * Feeds short argument lists to Parse_Command_Line and checks the ParseResult that comes back: Run
 * with the parsed arguments, Wrong with one error text, or Help or Version. Four of the tests
 * share the syntax built by Sample_Syntax, so a change there shifts expected errors and help text
 * together. Help_Text and Version_Text are compared as plain strings, down to the spacing of the
 * columns.
 */
#include "command_line/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qm::cli {
namespace {

using Kind = ParseResult::Kind;
using testing::HasSubstr;

// One of the two positionals is required and so is --ip, so a command line that is to end as Run
// needs both. An empty value name makes --json a plain flag, and the list after --option limits
// its values. The line break in that option's text is there for the help layout test.
CommandSyntax Sample_Syntax() {
  return {.program = "tool run",
          .positionals = {"PROJECT_DIR", "EXTRA"},
          .required_positionals = 1,
          .description = "Runs it.",
          .options = {{"--ip", "A.B.C.D", "the address", true},
                      {"--option", "N", "one of three\nsecond line", false, {"0", "1", "2"}},
                      {"--json", "", "as JSON"}},
          .exit_codes = {{0, "done"}, {2, "wrong arguments"}}};
}

TEST(CommandLine, ReadsOptionsInEveryFormAndPositionalsInOrder) {
  const CommandSyntax syntax = Sample_Syntax();
  const ParseResult spaced = Parse_Command_Line(syntax, {"Hall", "--ip", "127.0.0.1", "--json", "--option", "2"});
  ASSERT_EQ(spaced.kind, Kind::Run) << spaced.error;
  EXPECT_EQ(spaced.args.positionals(), std::vector<std::string>{"Hall"});
  EXPECT_EQ(spaced.args.Value_Or("--ip", ""), "127.0.0.1");
  EXPECT_EQ(spaced.args.Value_Or("--option", "0"), "2");
  EXPECT_TRUE(spaced.args.Has("--json"));

  // After "--" even words with leading dashes are positionals, so "--Hall" fills PROJECT_DIR and
  // "-x" fills EXTRA. The option not given falls back to the caller's default, "0".
  const ParseResult joined = Parse_Command_Line(syntax, {"--ip=10.0.0.1", "--", "--Hall", "-x"});
  ASSERT_EQ(joined.kind, Kind::Run) << joined.error;
  EXPECT_EQ(joined.args.positionals(), (std::vector<std::string>{"--Hall", "-x"}));
  EXPECT_EQ(joined.args.Value_Or("--ip", ""), "10.0.0.1");
  EXPECT_EQ(joined.args.Value_Or("--option", "0"), "0");
  EXPECT_FALSE(joined.args.Has("--json"));

  // An empty value is a value; "-" alone is a positional (standard input by custom).
  const ParseResult empty = Parse_Command_Line(syntax, {"-", "--ip="});
  ASSERT_EQ(empty.kind, Kind::Run) << empty.error;
  EXPECT_TRUE(empty.args.Has("--ip"));
  EXPECT_EQ(empty.args.Value_Or("--ip", "x"), "");
}

TEST(CommandLine, RefusesAWrongCommandLineWithOneReason) {
  struct Case {
    Args args;
    const char* reason;
  };
  // Each list has a single fault, so the expected text does not depend on which check runs first.
  // The value "1" passes for --ip because the parser does not check an address's form.
  const Case cases[] = {
      {{"--ip", "1.2.3.4"}, "expected PROJECT_DIR"},
      {{"a", "b", "c", "--ip", "1.2.3.4"}, "unexpected argument 'c'"},
      {{"a"}, "--ip is missing"},
      {{"a", "--ip"}, "--ip needs a value"},
      {{"a", "--ip", "1", "--ip", "2"}, "--ip is given twice"},
      {{"a", "--ip", "1", "--option", "3"}, "--option must be 0, 1 or 2"},
      {{"a", "--ip", "1", "--json=yes"}, "--json takes no value"},
      {{"a", "--ip", "1", "--verbose"}, "unknown option '--verbose'"},
      {{"a", "--ip", "1", "-v"}, "unknown option '-v'"},
  };
  for (const Case& c : cases) {
    const ParseResult result = Parse_Command_Line(Sample_Syntax(), c.args);
    EXPECT_EQ(result.kind, Kind::Wrong) << c.reason;
    EXPECT_EQ(result.error, c.reason);
  }
}

// Choices of punctuation alone are quoted, so that "," reads as a choice and not as the list's comma.
TEST(CommandLine, ARefusedChoiceListsTheChoicesSoTheyReadApart) {
  // Nothing is required in this syntax, so the refused choice is the one possible error.
  const CommandSyntax syntax = {.program = "tool",
                                .options = {{"--delimiter", "C", "the separator", false, {",", ";", "|"}},
                                            {"--table", "TABLE", "the table", false, {"rules", "a-b"}}}};
  const struct {
    Args args;
    const char* reason;
  } cases[] = {
      {{"--delimiter", "x"}, "--delimiter must be \",\", \";\" or \"|\""},
      {{"--table", "x"}, "--table must be rules or a-b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse_Command_Line(syntax, c.args).error, c.reason);
}

TEST(CommandLine, HelpAndVersionWinOverAnythingWrongButNotAfterTheEndOfOptions) {
  EXPECT_EQ(Parse_Command_Line(Sample_Syntax(), {"--bogus", "--help"}).kind, Kind::Help);
  EXPECT_EQ(Parse_Command_Line(Sample_Syntax(), {"-h"}).kind, Kind::Help);
  // Three positionals are one too many and --ip is missing, yet Version still wins. In the same
  // way "--bogus" before "--help" must not end the parse early.
  EXPECT_EQ(Parse_Command_Line(Sample_Syntax(), {"--version", "x", "y", "z"}).kind, Kind::Version);
  const ParseResult literal = Parse_Command_Line(Sample_Syntax(), {"--ip", "1", "--", "--help"});
  EXPECT_EQ(literal.kind, Kind::Run);
  EXPECT_EQ(literal.args.positionals(), std::vector<std::string>{"--help"});
}

TEST(CommandLine, HelpListsUsageOptionsAndExitCodes) {
  const std::string help = Help_Text(Sample_Syntax());
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(help.rfind("usage: tool run PROJECT_DIR [EXTRA] --ip A.B.C.D [--option N] [--json]\n\nRuns it.\n", 0), 0U)
      << help;
  // The texts start in one column set by the longest entry: 2 spaces, 12 characters of "--ip
  // A.B.C.D" and 2 more spaces make 16, which is also the indent of a second line.
  EXPECT_THAT(help, HasSubstr("  --ip A.B.C.D  the address\n  --option N    one of three\n                second line\n"));
  EXPECT_THAT(help, HasSubstr("  --help, -h    show this help and exit\n"));
  EXPECT_THAT(help, HasSubstr("  --version "));
  EXPECT_THAT(help, HasSubstr("\nexit codes:\n  0   done\n  2   wrong arguments\n"));
}

TEST(CommandLine, VersionNamesTheSoftwareCodeAndTheWebServerSetting) {
  // The check stops after "web server: ", so the setting's value may vary.
  const std::string version = Version_Text("tool");
  EXPECT_EQ(version.rfind("tool 1.105\nsoftware code: RX40516\nweb server: ", 0), 0U) << version;
}

}  // namespace
}  // namespace qm::cli
