/*
 * Builds the XML that tells the updater which files to write where, and checks those files
 * beforehand. Main_Operations and Esp32_Operations turn the request's option into lists of writes,
 * one per flash. The description, the path list and the file check all derive from these two, so
 * they name the same files for the same request. Compile_XML_Parameter builds and saves the
 * document but does not check the files itself; its caller has to run Check_Update_Files first.
 */
#include "core/update/update_description.h"

#include <vector>

#include "core/base/build_identity.h"
#include "core/platform/safe_file.h"
#include "core/platform/xml_document.h"
#include "core/update/device_address.h"
#include "core/update/flash_plan.h"

namespace qm {
namespace {

// One write operation of the updater: a file and where it goes in the converter's flash.
struct WriteOperation {
  std::filesystem::path file;
  // Hexadecimal text with its 0x prefix: it goes into the XML unchanged and Check_Update_Files
  // parses it as a number, so it must stay valid for both.
  const char* start_address;
  bool configuration;  // a bank file rather than firmware or web pages
  bool write_css;
  bool internal_data;  // carries the Ope_WID_ children
  bool go_to_app_after;
};

// An option that is neither Firmware nor Configuration makes both tests true, and then both kinds
// of files are written.
bool Writes_Firmware(UpdateOption option) { return option != UpdateOption::Configuration; }
bool Writes_Configuration(UpdateOption option) { return option != UpdateOption::Firmware; }

std::vector<WriteOperation> Main_Operations(const UpdateRequest& r) {
  // With the firmware only, its last operation starts the application again.
  const bool firmware_last = r.option == UpdateOption::Firmware;
  std::vector<WriteOperation> operations;
  if (Writes_Firmware(r.option)) {
    operations.push_back({r.master_dir / "Sim40516.sim", "0x8000", false, true, false, firmware_last});
    operations.push_back({r.master_dir / "web_files_dali.bin", "0xC0000", false, false, false, firmware_last});
  }
  if (Writes_Configuration(r.option)) {
    operations.push_back({r.active_project_dir / "bin" / "bank.bin", "0x66000", true, false, false, true});
  }
  return operations;
}

std::vector<WriteOperation> Esp32_Operations(const UpdateRequest& r) {
  const bool firmware_last = r.option == UpdateOption::Firmware;
  std::vector<WriteOperation> operations;
  if (Writes_Firmware(r.option)) {
    operations.push_back({r.master_dir / "Sim40516_ESP32.sim", "0x110000", false, false, true, firmware_last});
    // The same web file as in Main_Operations, at another address, so Update_File_Paths lists it
    // twice when firmware is written.
    operations.push_back({r.master_dir / "web_files_dali.bin", "0x350000", false, false, false, firmware_last});
  }
  if (Writes_Configuration(r.option)) {
    const std::filesystem::path bin = r.active_project_dir / "bin";
    // Only the second bank file asks for the application afterwards, so this operation does not
    // request its start between the two.
    operations.push_back({bin / "bank_ESP32_1.bin", "0x09000", true, false, true, false});
    operations.push_back({bin / "bank_ESP32_2.bin", "0x310000", true, false, true, true});
  }
  return operations;
}

const char* Flag(bool set) { return set ? "1" : "0"; }

void Append_Operation(pugi::xml_node operations, const WriteOperation& op, bool read_back) {
  pugi::xml_node node = operations.append_child("Operation");
  xml::Append_Text_Element(node, "Ope_Protection_Enabled", "");
  xml::Append_Text_Element(node, "Ope_GoToBoot_Before", "0");
  xml::Append_Text_Element(node, "Ope_GoToApp_Before", "0");
  xml::Append_Text_Element(node, "Ope_IP_Address", "");
  xml::Append_Text_Element(node, "Ope_Port", "2008");
  xml::Append_Text_Element(node, "Ope_Port_Sec", "2007");
  xml::Append_Text_Element(node, "Ope_Erase_Memory", "0");
  // In the system's own form (on Windows with backslashes throughout), as the updater reads paths.
  xml::Append_Text_Element(node, "Ope_FileName", std::filesystem::path(op.file).make_preferred().string());
  xml::Append_Text_Element(node, "Ope_Start_Address", op.start_address);
  xml::Append_Text_Element(node, "Ope_Memory_Type", "0");
  xml::Append_Text_Element(node, "Ope_Bank_Type", op.configuration ? "2" : "1");
  xml::Append_Text_Element(node, "Ope_Read_Back", Flag(read_back));
  xml::Append_Text_Element(node, "Ope_Write_CSS", Flag(op.write_css));
  // The address follows the kind of file and is written even when Ope_Write_CSS is 0.
  xml::Append_Text_Element(node, "Ope_Address_CSS", op.configuration ? "0x50100" : "0x78100");
  xml::Append_Text_Element(node, "Ope_Command_CSS", "0x0B");
  // When this is false the four elements are absent rather than empty or zero. In the lists above
  // that holds for every main flash operation and for the ESP32 web files.
  if (op.internal_data) {
    xml::Append_Text_Element(node, "Ope_Write_Internal_Data", "0");
    xml::Append_Text_Element(node, "Ope_WID_Address", "0x78200");
    xml::Append_Text_Element(node, "Ope_WID_Command", "0x0B");
    xml::Append_Text_Element(node, "Ope_WID_Data", "");
  }
  xml::Append_Text_Element(node, "Ope_GoToApp_After", Flag(op.go_to_app_after));
}

// With both firmware and configuration selected, the main list gives three operations and the
// ESP32 list four, written in list order.
void Append_Operations(pugi::xml_node parent, const std::vector<WriteOperation>& list, bool read_back) {
  pugi::xml_node operations = parent.append_child("Operations");
  for (const WriteOperation& op : list) Append_Operation(operations, op, read_back);
}

}  // namespace

std::optional<UpdateOption> Update_Option_From_Index(int index) {
  // The cast itself would take any number: without this test an index such as 7 would differ from
  // both Firmware and Configuration and so select both kinds of files.
  if (index < 0 || index > 2) return std::nullopt;
  return static_cast<UpdateOption>(index);
}

std::string Protection_Code() { return std::string("0x") + kProtectionCode; }

std::filesystem::path Update_Description_Path(const std::filesystem::path& exe_dir) {
  return exe_dir / kUpdateDescriptionFileName;
}

void Build_Update_Description(const UpdateRequest& request, pugi::xml_document& doc) {
  // Drops whatever the caller's document held, so that Ethernet_Update becomes its only root.
  doc.reset();
  pugi::xml_node root = doc.append_child("Ethernet_Update");
  xml::Append_Text_Element(root, "Version", "1000");
  xml::Append_Text_Element(root, "Title", "Velkor - RX40516 Ethernet Update");
  xml::Append_Text_Element(root, "IP_Address_Dev", Join_Address(request.address));
  xml::Append_Text_Element(root, "Application_Port", "10000");
  xml::Append_Text_Element(root, "Boot_Port", "2008");
  xml::Append_Text_Element(root, "Boot_Port_Sec", "2007");
  xml::Append_Text_Element(root, "Address_Protection", "0x78000");
  xml::Append_Text_Element(root.append_child("Protections"), "Protection", Protection_Code());
  Append_Operations(root, Main_Operations(request), request.read_back);
  pugi::xml_node esp32 = root.append_child("ESP32");
  // The ESP32 protection address has four hex digits, the main one five.
  xml::Append_Text_Element(esp32, "Address_Protection", "0x7800");
  Append_Operations(esp32, Esp32_Operations(request), request.read_back);
}

std::vector<std::filesystem::path> Update_File_Paths(const UpdateRequest& request) {
  std::vector<std::filesystem::path> paths;
  for (const auto& list : {Main_Operations(request), Esp32_Operations(request)}) {
    for (const WriteOperation& op : list) paths.push_back(op.file);
  }
  return paths;
}

Status Check_Update_Files(const UpdateRequest& request) {
  std::vector<PlannedWrite> writes;
  for (const bool esp32 : {false, true}) {
    for (const WriteOperation& op : esp32 ? Esp32_Operations(request) : Main_Operations(request)) {
      const Result<bool> present = Probe_Regular_File(op.file);
      if (!present) return present.status();
      if (!*present) return Status::Failed("the file to write does not exist: " + op.file.string());
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(op.file, ec);
      // With the error_code overload a failure throws nothing and returns the largest uintmax_t,
      // so ec must be tested before size is used.
      if (ec) return Status::Failed("Cannot read file " + op.file.string() + ": " + ec.message());
      // Base 16 accepts the 0x prefix: "0xC0000" becomes 786432. stoul throws on text that holds
      // no number, so the addresses in the operation lists must stay plain hexadecimal that fits
      // 32 bits.
      writes.push_back({esp32, op.file.string(), static_cast<std::uint32_t>(std::stoul(op.start_address, nullptr, 16)),
                        size});
    }
  }
  // Overlaps can only be judged over the whole list. With all files selected, bank_ESP32_2.bin
  // starts at 0x310000 and the web files at 0x350000, so it may hold at most 0x40000 bytes (256
  // KiB) before the plan is refused.
  return Check_Flash_Plan(writes);
}

Status Compile_XML_Parameter(const UpdateRequest& request) {
  pugi::xml_document doc;
  Build_Update_Description(request, doc);
  // The updater reads it at once and every update writes it anew: it need not reach the disk.
  return xml::Save_File(doc, Update_Description_Path(request.exe_dir), Keeping::Handover);
}

}  // namespace qm
