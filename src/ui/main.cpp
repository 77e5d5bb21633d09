/*
 * Answers the two options of its own before any Qt object exists, then builds the services and the
 * main window as locals of main and runs the Qt event loop. The window reaches the services and
 * the one ProgramState through the AppContext. Locals are destroyed in reverse order, so the
 * window goes before the objects it works with.
 */
#include <QApplication>
#include <filesystem>
#include <optional>

#include "command_line/command_line.h"
#include "core/app/program_state.h"
#include "core/app/startup.h"
#include "core/platform/clock.h"
#include "core/platform/icmp_echo_client.h"
#include "core/platform/own_program.h"
#include "core/platform/system_process_launcher.h"
#include "core/platform/termination_requests.h"
#include "ui/app_context.h"
#include "ui/lazy_http_client.h"
#include "ui/main_window.h"
#include "ui/qt_browser.h"
#include "ui/qt_message_boxes.h"
#include "ui/termination_signals.h"

namespace {

// Only --help and --version are the program's own; every other argument is left to Qt.
std::optional<int> Answer_Command_Line(int argc, char** argv) {
  static const qm::cli::CommandSyntax syntax = {
      .program = "quillmere",
      .description = "The configurator of the DALI / Serial - Converter (RX40516). Its workspace is the\n"
                     "folder of the program: it creates MASTER, PROJECTS and LANGUAGE there and keeps its\n"
                     "settings in Quillmere.xml. Closing the main window, SIGTERM and SIGINT (Ctrl+C) save the\n"
                     "settings. Qt's own options (for example -platform offscreen) are accepted.",
      .exit_codes = {{0, "closed normally"}},
  };
  // argv[0] is left out: for "quillmere --version" the parser is given just "--version".
  const qm::cli::ParseResult parsed = qm::cli::Parse_Command_Line(syntax, {argv + 1, argv + argc});
  if (parsed.kind != qm::cli::ParseResult::Kind::Help && parsed.kind != qm::cli::ParseResult::Kind::Version) {
    return std::nullopt;
  }
  return qm::cli::Exit_Before_Running(syntax, parsed);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = Answer_Command_Line(argc, argv)) return *answered;
  // First of all, so that a termination signal during start-up still closes the
  // window the normal way once it is shown.
  qm::Install_Termination_Requests();
  QApplication application(argc, argv);

  qm::ProgramState state;
  // The module path below and the start-up in the window's constructor both read this folder, so
  // it is set before them.
  state.ExeDir = qm::Executable_Folder();
  qm::ui::QtMessageBoxes boxes;
  qm::ui::QtBrowser browser;
  qm::ui::LazyHttpClient http(state.ExeDir / (std::string("quillmere_http") + qm::kModuleSuffix));
  qm::IcmpEchoClient echo;
  qm::SystemProcessLauncher launcher;
  qm::SteadyClock clock;
  qm::ui::AppContext context{state, boxes, browser, http, echo, launcher, clock};

  qm::ui::TFQuillmereFirmWare window(context);
  // Declared after the window, so it is destroyed first and never outlives the window it was
  // given.
  qm::ui::TerminationWatcher watcher(window);
  window.show();
  return application.exec();
}
