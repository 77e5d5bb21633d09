/*
 * Decodes one bank file and shows its content as text or JSON. Dump reads the file within a size
 * bound, has Describe_Bank_File recognise and decode it, writes the result to standard output and
 * warns last. A checksum mismatch does not stop the output: the decoded content is still written,
 * and only the exit code and the warning mark the damage.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/read_file.h"
#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/image/bank_dump.h"
#include "core/image/compile.h"
#include "core/platform/result.h"

namespace qm::cli {
namespace {

enum ExitCode { kDecoded = 0, kFailed = 1 };

int Dump(const ParsedArgs& args, Output& out) {
  // Index 0 exists because the syntax requires one positional argument.
  const std::string& path = args.positionals()[0];
  // No bank file is larger than bank.bin: a larger file is refused unread.
  const Result<std::vector<std::uint8_t>> bytes = Read_Whole_File(path, image::kBankSize);
  if (!bytes) return out.Fail(kFailed, bytes.message() + " (not a bank file)");
  // An empty optional means that the size fits no known bank file. A damaged parameter block is no
  // such case: it still yields a description, with checksum_ok false.
  const std::optional<image::BankDescription> description = image::Describe_Bank_File(*bytes);
  if (!description) {
    return out.Fail(kFailed, path + " is not a bank file: " + text::Whole_Text(bytes->size()) +
                                 " bytes, expected 10496, 2048 or 8448");
  }
  // The code is settled before rendering because the JSON document carries it too.
  const int code = description->checksum_ok ? kDecoded : kFailed;
  const std::string rendered = out.json() ? out.Document_Of(description->tree, code)
                                          : text::Printable(json::Render_Text(description->tree), true);
  if (const Status written = Write_Output("-", rendered); !written) return out.Fail(kFailed, written.message());
  // The decoded content says MISMATCH itself; the error line goes beside it.
  if (!description->checksum_ok) {
    // A warning and not Fail, as the document has already been written by now.
    out.Warn(path + ": checksum MISMATCH, the parameter block is damaged");
  }
  return code;
}

const CommandSyntax& Dump_Syntax() {
  // The three sizes in this text also stand in the error message of Dump, so a change to one needs
  // the other. Code 2 has no name in ExitCode because Dump itself does not return it.
  static const CommandSyntax syntax = {
      .program = "quillmere-cli dump",
      .positionals = {"FILE"},
      .required_positionals = 1,
      .description =
          "Decodes a bank file, recognised by its size: bank.bin (10496 bytes), bank_ESP32_1.bin\n"
          "(2048 bytes) or bank_ESP32_2.bin (8448 bytes). Shows the parameter block's fields by\n"
          "name, its checksum (ok or MISMATCH) and address layout, every non-empty DALI-2 rule and\n"
          "function rule, every set device flag, and how many reserved bytes are not 0.\n"
          "--json gives the same content as JSON (with a checksum mismatch too, which exits 1).",
      .options = {Json_Option()},
      .exit_codes = {{kDecoded, "decoded"},
                     {kFailed, "unreadable file, unknown size or checksum mismatch, or the output cannot be written"},
                     {2, "wrong arguments"}}};
  return syntax;
}

}  // namespace

const Command kDumpCommand = {
    "dump",
    "decode a bank file into readable text",
    Dump_Syntax,
    Dump,
};

}  // namespace qm::cli
