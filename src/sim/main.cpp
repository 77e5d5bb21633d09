// converter-sim: a converter's boot loader on UDP, for trying the updater without a device.
//   converter-sim --address 127.0.0.1 --flash FILE --esp32-flash FILE
//                 [--port 2008] [--drop-percent N] [--seed S]
// It serves the flash protocol (see updater/flash_protocol.h) on address:port, keeps the main
// processor's and the ESP32's flash in two 8 MiB files, and with --drop-percent loses that
// share of the datagrams it receives and of the replies it sends. It runs until killed.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/boot_loader.h"
#include "updater/udp_link.h"

namespace {

struct Options {
  std::string address = "127.0.0.1";
  std::uint16_t port = 2008;
  std::string flash;
  std::string esp32_flash;
  int drop_percent = 0;
  std::optional<unsigned> seed;
};

const char* kUsage =
    "usage: converter-sim --address A.B.C.D --flash FILE --esp32-flash FILE [--port N] [--drop-percent 0-100] "
    "[--seed N]\n";

std::optional<long> Number(const std::string& text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (name == "--address") {
      options.address = value;
    } else if (name == "--flash") {
      options.flash = value;
    } else if (name == "--esp32-flash") {
      options.esp32_flash = value;
    } else if (name == "--port") {
      const auto port = Number(value, 1, 65535);
      if (!port) return std::nullopt;
      options.port = static_cast<std::uint16_t>(*port);
    } else if (name == "--drop-percent") {
      const auto percent = Number(value, 0, 100);
      if (!percent) return std::nullopt;
      options.drop_percent = static_cast<int>(*percent);
    } else if (name == "--seed") {
      const auto seed = Number(value, 0, 0x7FFFFFFF);
      if (!seed) return std::nullopt;
      options.seed = static_cast<unsigned>(*seed);
    } else {
      return std::nullopt;
    }
  }
  if (options.flash.empty() || options.esp32_flash.empty()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  qm::sim::FlashFile main_flash;
  qm::sim::FlashFile esp32_flash;
  for (auto [flash, path] : {std::pair{&main_flash, &options->flash}, std::pair{&esp32_flash, &options->esp32_flash}}) {
    if (auto error = flash->Open(*path)) {
      std::fprintf(stderr, "converter-sim: %s\n", error->c_str());
      return 1;
    }
  }
  const std::optional<sockaddr_in> local = qm::flash::Ipv4_Endpoint(options->address, options->port);
  if (!local) {
    std::fprintf(stderr, "converter-sim: '%s' is no dotted IPv4 address\n", options->address.c_str());
    return 2;
  }
  qm::flash::UdpSocket socket;
  if (auto error = socket.Open(*local)) {
    std::fprintf(stderr, "converter-sim: %s\n", error->c_str());
    return 1;
  }

  std::mt19937 random(options->seed.value_or(std::random_device{}()));
  std::uniform_int_distribution<int> percent(0, 99);
  const auto lost = [&] { return percent(random) < options->drop_percent; };
  qm::sim::BootLoader loader(main_flash, esp32_flash, [](const std::string& line) {
    std::printf("converter-sim: %s\n", line.c_str());
    std::fflush(stdout);
  });

  std::printf("converter-sim: listening on %s:%u\n", options->address.c_str(), static_cast<unsigned>(options->port));
  std::fflush(stdout);
  while (true) {
    const auto datagram = socket.Receive(1000);
    if (!datagram || lost()) continue;
    const std::optional<qm::flash::Packet> request = qm::flash::Decode(datagram->bytes);
    if (!request || request->Is_Reply()) continue;
    const std::vector<std::uint8_t> reply = qm::flash::Encode(loader.Handle(*request));
    if (!lost()) socket.Send_To(datagram->from, reply);
  }
}
