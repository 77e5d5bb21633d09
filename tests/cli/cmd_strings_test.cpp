/*
 * Runs the strings command through a shell and compares the printed table with the one the
 * language functions build in this process. Reading the output back with Read_Lang_Text must give
 * the loaded table again, so the printed form has to lose nothing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app/startup.h"
#include "core/i18n/language_file.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

struct CliResult {
  int exit_code = -1;
  std::string out;  // stdout, or stderr when asked for
};

CliResult Run_Strings(const std::string& arguments, bool read_stderr = false) {
  // The order matters: standard error is first pointed at the pipe, then standard output is sent
  // away. The other way round both would end in /dev/null. The arguments go into the shell's
  // command as they are, so callers quote their paths.
  const std::string redirect = read_stderr ? " 2>&1 >/dev/null" : " 2>/dev/null";
  const std::string command = "'" QM_BIN_DIR "/quillmere-cli' strings " + arguments + redirect;
  CliResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, got);
  const int status = ::pclose(pipe);
  // A run ended by a signal has no exit status and keeps -1, which no test expects.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void Expect_Same_Table(const UiStrings& a, const UiStrings& b) {
  for (int index = 0; index < UiStrings::Table_Size; ++index) EXPECT_EQ(a[index], b[index]) << "index " << index;
}

TEST(CliStrings, TheOutputReadsBackAsTheLoadedTable) {
  test::TempWorkspace ws;
  ProgramState state;
  ws.Apply_To(state);
  fs::create_directories(state.LanguageDir);
  fs::copy_file(fs::path(QM_TEST_DATA_DIR) / "i18n" / "pilcrow_blanks_and_comments.lng", state.LanguageDir / "Italiano.lng");
  state.LanguageName = "Italiano";
  Load_Language(state);

  const CliResult run = Run_Strings("--language-dir '" + state.LanguageDir.string() + "' --language Italiano");
  ASSERT_EQ(run.exit_code, 0);
  UiStrings reread;
  Read_Lang_Text(reread, run.out);
  Expect_Same_Table(reread, state.Strings);
  // Blanks at either end of a text are easily lost; the pilcrows, C2 B6 in UTF-8, must be printed
  // around them.
  EXPECT_NE(run.out.find("STR9 = \xC2\xB6Nessuna Configurazione Aperta \xC2\xB6\n"), std::string::npos);
}

TEST(CliStrings, AMissingLanguageGivesTheEnglishTableAndSaysSo) {
  test::TempWorkspace ws;
  const std::string arguments = "--language-dir '" + (ws.Root() / "none").string() + "' --language Klingon";
  const CliResult run = Run_Strings(arguments);
  ASSERT_EQ(run.exit_code, 0);
  UiStrings english;
  Init_Lang_Table(english);
  EXPECT_EQ(run.out, Lang_File_Text(english));
  // The notice goes to standard error, so standard output remains a plain table.
  EXPECT_NE(Run_Strings(arguments, true).out.find("English"), std::string::npos);
}

TEST(CliStrings, HelpAndBadArguments) {
  struct Case {
    const char* arguments;
    int exit_code;
  };
  const Case cases[] = {{"--help", 0}, {"--language", 2}, {"--colour red", 2}};
  for (const Case& c : cases) EXPECT_EQ(Run_Strings(c.arguments).exit_code, c.exit_code) << c.arguments;
  EXPECT_NE(Run_Strings("--help").out.find("--language-dir"), std::string::npos);
}

}  // namespace
}  // namespace qm
