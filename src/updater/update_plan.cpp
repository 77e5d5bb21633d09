/*
 * Turns the XML update description into a checked UpdatePlan with the bytes of its files in
 * memory. Read_Update_Plan takes the device address and port first, then has Read_Operations
 * append the main list and the ESP32 list to one vector, whose order is the order of the run.
 * Check_Plan comes last, as it needs the sizes of the loaded bytes. The first failure ends the
 * reading and leaves in the plan what was gathered until then.
 */
#include "updater/update_plan.h"

#include <charconv>
#include <cstdint>
#include <pugixml.hpp>

#include "core/base/text.h"
#include "core/platform/safe_file.h"
#include "core/platform/xml_document.h"
#include "core/update/flash_plan.h"
#include "flash/udp_link.h"

namespace qm::updater {
namespace {

// Hex digits only; the base text module reads decimal numbers only.
std::optional<std::uint32_t> Parse_Hex(std::string_view digits) {
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  // from_chars skips no whitespace and, for an unsigned value, takes no sign. Stopping short of
  // `end` means stray characters, and `ec` reports a value above 32 bits: "1F4" gives 500,
  // "100000000" gives nothing.
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 16);
  if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A decimal whole number from 0 to `high`, read as every other reader reads one.
std::optional<std::uint32_t> Parse_Decimal(std::string_view text, std::uint32_t high) {
  if (!text::Whole_Number_Between(text, 0, high)) return std::nullopt;
  return static_cast<std::uint32_t>(*text::Whole_Number(text));
}

// A missing element reads as an empty string, so callers treat absent and empty alike.
std::string Text_Of(pugi::xml_node parent, const char* name) { return xml::Child_Text(parent, name).value_or(""); }

Status Read_Operations(pugi::xml_node list, flash::Target target, UpdatePlan& plan) {
  for (pugi::xml_node node = xml::Child_Element(list, "Operation"); node; node = node.next_sibling("Operation")) {
    FlashOperation operation;
    operation.target = target;
    operation.file = Text_Of(node, "Ope_FileName");
    const Result<bool> present = Probe_Regular_File(operation.file);
    if (!present) return present.status();
    if (operation.file.empty() || !*present) {
      return Status::Failed("the file to write does not exist: '" + operation.file.string() + "'");
    }
    const Result<std::string> bytes = Read_Regular_File(operation.file, kFlashSize);
    if (!bytes) {
      // Callers of Read_Update_Plan pick kFileUnreadable over kDescriptionWrong by this flag; a
      // failed probe above leaves it false.
      plan.file_unreadable = true;
      return bytes.status();
    }
    operation.bytes.assign(bytes->begin(), bytes->end());
    const std::string address = Text_Of(node, "Ope_Start_Address");
    const std::optional<std::uint32_t> start = Parse_Flash_Address(address);
    if (!start) return Status::Failed("unreadable start address '" + address + "' of " + operation.file.string());
    operation.start_address = *start;
    // Only the text "1" switches a flag on; a missing element or "true" leaves it off.
    operation.read_back = Text_Of(node, "Ope_Read_Back") == "1";
    operation.go_to_application_after = Text_Of(node, "Ope_GoToApp_After") == "1";
    plan.operations.push_back(std::move(operation));
  }
  return Status::Ok();
}

}  // namespace

std::optional<std::uint32_t> Parse_Flash_Address(const std::string& text) {
  const std::string_view view = text;
  // The prefix alone picks the base: "0x10" is 16, "10" is 10.
  if (view.starts_with("0x") || view.starts_with("0X")) return Parse_Hex(view.substr(2));
  return Parse_Decimal(view, UINT32_MAX);
}

Status Check_Plan(const UpdatePlan& plan) {
  std::vector<PlannedWrite> writes;
  for (const FlashOperation& operation : plan.operations) {
    writes.push_back({operation.target == flash::Target::Esp32, operation.file.string(), operation.start_address,
                      operation.bytes.size()});
  }
  return Check_Flash_Plan(writes);
}

Status Read_Update_Plan(const std::filesystem::path& description, UpdatePlan& plan) {
  // Drops what an earlier read left, since operations are appended below.
  plan = UpdatePlan{};
  const Result<pugi::xml_document> doc = xml::Load_File(description);
  if (!doc) return doc.status();
  const pugi::xml_node root = xml::Top_Level_Element(*doc, "Ethernet_Update");
  if (!root) return Status::Failed(description.string() + " holds no Ethernet_Update element");

  plan.device_address = Text_Of(root, "IP_Address_Dev");
  // Only the address text is tested here, so the port given is 0. Run_Plan later dereferences the
  // same conversion without a check and relies on this one.
  if (!flash::Ipv4_Endpoint(plan.device_address, 0)) {
    return Status::Failed("the device address '" + plan.device_address + "' is no dotted IPv4 address");
  }
  const std::string port = Text_Of(root, "Boot_Port");
  const std::optional<std::uint32_t> boot_port = Parse_Decimal(port, UINT16_MAX);
  if (!boot_port || *boot_port == 0) return Status::Failed("unreadable Boot_Port '" + port + "'");
  plan.boot_port = static_cast<std::uint16_t>(*boot_port);

  if (Status main = Read_Operations(xml::Child_Element(root, "Operations"), flash::Target::Main, plan); !main) {
    return main;
  }
  const pugi::xml_node esp32 = xml::Child_Element(xml::Child_Element(root, "ESP32"), "Operations");
  if (Status second = Read_Operations(esp32, flash::Target::Esp32, plan); !second) return second;
  if (plan.operations.empty()) return Status::Failed("the description names no operation");
  return Check_Plan(plan);
}

}  // namespace qm::updater
