#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/read_file.h"
#include "core/image/bank_dump.h"
#include "core/platform/result.h"

namespace qm::cli {
namespace {

constexpr const char* kDumpHelp =
    "usage: quillmere-cli dump FILE [--json]\n"
    "\n"
    "Decodes a bank file, recognised by its size: bank.bin (10496 bytes), bank_ESP32_1.bin\n"
    "(2048 bytes) or bank_ESP32_2.bin (8448 bytes). Shows the parameter block's fields by\n"
    "name, its checksum (ok or MISMATCH) and address layout, every non-empty DALI-2 rule and\n"
    "function rule, every set device flag, and how many reserved bytes are not 0.\n"
    "--json gives the same content as JSON.\n"
    "\n"
    "exit status: 0 decoded, 1 unreadable file, unknown size or checksum mismatch,\n"
    "2 wrong arguments\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillmere-cli dump: %s\n", message.c_str());
  return 1;
}

}  // namespace

int Cmd_Dump(const Args& args) {
  if (Wants_Help(args)) {
    std::fputs(kDumpHelp, stdout);
    return 0;
  }
  std::optional<std::string> path;
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg.starts_with("-") || path) {
      std::fprintf(stderr, "quillmere-cli dump: unexpected argument '%s' (see --help)\n", arg.c_str());
      return 2;
    } else {
      path = arg;
    }
  }
  if (!path) {
    std::fprintf(stderr, "quillmere-cli dump: expected FILE (see --help)\n");
    return 2;
  }

  const Result<std::vector<std::uint8_t>> bytes = Read_Whole_File(*path);
  if (!bytes) return Fail("cannot read " + *path + ": " + bytes.message());
  const std::optional<image::BankDescription> description = image::Describe_Bank_File(*bytes);
  if (!description) {
    return Fail(*path + " is not a bank file: " + std::to_string(bytes->size()) +
                " bytes, expected 10496, 2048 or 8448");
  }
  const std::string rendered = json ? image::Render_Json(description->tree) : image::Render_Text(description->tree);
  std::fwrite(rendered.data(), 1, rendered.size(), stdout);
  if (!description->checksum_ok) return Fail(*path + ": checksum MISMATCH, the parameter block is damaged");
  return 0;
}

}  // namespace qm::cli
