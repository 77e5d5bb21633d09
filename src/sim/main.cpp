// converter-sim: a converter's boot loader on UDP, for trying the updater without a device
// (options in --help).
// It serves the flash protocol (see flash/flash_protocol.h) on address:port, keeps the main
// processor's and the ESP32's flash in two 8 MiB files, and with --drop-percent loses that
// share of the datagrams it receives and of the replies it sends. The updater that enters the
// boot loader holds it (see sim/boot_loader.h). It runs until killed.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/platform/result.h"
#include "core/update/device_address.h"
#include "flash/udp_link.h"
#include "sim/boot_loader.h"
#include "sim/serve.h"

namespace {

struct Options {
  std::string address = "127.0.0.1";
  std::uint16_t port = 2008;
  sockaddr_in local{};  // address and port
  std::string flash;
  std::string esp32_flash;
  int drop_percent = 0;
  std::optional<unsigned> seed;
};

const qm::cli::CommandSyntax& Sim_Syntax() {
  static const qm::cli::CommandSyntax syntax = {
      .program = "converter-sim",
      .description = "Plays the converter's boot loader on UDP: serves the flash protocol on ADDRESS:PORT and\n"
                     "keeps the main processor's and the ESP32's flash in two 8 MiB files (created filled\n"
                     "with 0xFF when missing). It runs until killed. Use loopback addresses only.",
      .options = {{"--address", "A.B.C.D", "the address to listen on (default 127.0.0.1), read as quillmere-cli\n"
                   "reads one: blanks around the parts are dropped, 010 is 10"},
                  {"--flash", "FILE", "the main processor's flash", true},
                  {"--esp32-flash", "FILE", "the ESP32's flash", true},
                  {"--port", "N", "the UDP port (default 2008)"},
                  {"--drop-percent", "N", "share of received requests and of replies that is lost, 0 to 100"},
                  {"--seed", "N", "seed of the losses (default: a random one)"}},
      .exit_codes = {{1, "a flash file or the socket cannot be opened"}, {2, "wrong arguments"}},
  };
  return syntax;
}

// A whole number from `low` to `high`, read as every other reader reads one.
std::optional<long> Number(const std::string& text, long low, long high) {
  if (!qm::text::Whole_Number_Between(text, low, high)) return std::nullopt;
  return static_cast<long>(*qm::text::Whole_Number(text));
}

// The options from the checked command line; fails with the reason when a number is out of range.
qm::Result<Options> Read_Options(const qm::cli::ParsedArgs& args) {
  using Failure = qm::Result<Options>;
  Options options;
  options.flash = args.Value_Or("--flash", "");
  options.esp32_flash = args.Value_Or("--esp32-flash", "");
  // One file for both would let each processor's writes overwrite the other's.
  std::error_code ec;
  if (std::filesystem::weakly_canonical(options.flash, ec) == std::filesystem::weakly_canonical(options.esp32_flash, ec)) {
    return Failure::Failed("--flash and --esp32-flash name one file");
  }
  const auto port = Number(args.Value_Or("--port", "2008"), 1, 65535);
  if (!port) return Failure::Failed("--port must be 1 to 65535");
  options.port = static_cast<std::uint16_t>(*port);
  // Read as every address of the command line is, before any flash file is made.
  const std::string address = args.Value_Or("--address", options.address);
  const auto numeric = qm::Numeric_Address(address);
  if (numeric) options.address = qm::Join_Address(*numeric);
  const auto local = numeric ? qm::flash::Ipv4_Endpoint(options.address, options.port) : std::nullopt;
  if (!local) return Failure::Failed("'" + address + "' is no dotted IPv4 address");
  options.local = *local;
  const auto percent = Number(args.Value_Or("--drop-percent", "0"), 0, 100);
  if (!percent) return Failure::Failed("--drop-percent must be 0 to 100");
  options.drop_percent = static_cast<int>(*percent);
  if (args.Has("--seed")) {
    const auto seed = Number(args.Value_Or("--seed", ""), 0, 0x7FFFFFFF);
    if (!seed) return Failure::Failed("--seed must be 0 to 2147483647");
    options.seed = static_cast<unsigned>(*seed);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const qm::cli::ParseResult command_line = qm::cli::Parse_Command_Line(Sim_Syntax(), {argv + 1, argv + argc});
  if (const auto exit_code = qm::cli::Exit_Before_Running(Sim_Syntax(), command_line)) return *exit_code;
  const qm::Result<Options> options = Read_Options(command_line.args);
  if (!options) {
    std::fprintf(stderr, "converter-sim: %s (see --help)\n", options.message().c_str());
    return 2;
  }
  qm::sim::FlashFile main_flash;
  qm::sim::FlashFile esp32_flash;
  for (auto [flash, path] : {std::pair{&main_flash, &options->flash}, std::pair{&esp32_flash, &options->esp32_flash}}) {
    if (const qm::Status opened = flash->Open(*path); !opened) {
      std::fprintf(stderr, "converter-sim: %s\n", opened.message().c_str());
      return 1;
    }
  }
  qm::flash::UdpSocket socket;
  if (const qm::Status opened = socket.Open(options->local); !opened) {
    std::fprintf(stderr, "converter-sim: %s\n", opened.message().c_str());
    return 1;
  }

  std::mt19937 random(options->seed.value_or(std::random_device{}()));
  std::uniform_int_distribution<int> percent(0, 99);
  const auto lost = [&] { return percent(random) < options->drop_percent; };
  qm::sim::BootLoader loader(main_flash, esp32_flash, [](const std::string& line) {
    std::printf("converter-sim: %s\n", line.c_str());
    std::fflush(stdout);
  });

  std::printf("converter-sim: listening on %s:%s\n", options->address.c_str(),
              qm::text::Whole_Text(options->port).c_str());
  std::fflush(stdout);
  qm::sim::Server server(socket, loader, lost);
  while (true) server.Serve_One(1000);
}
