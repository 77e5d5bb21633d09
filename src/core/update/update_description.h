#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/platform/status.h"

namespace qm {

// What the updater is asked to write; the index of the update dialog's options list.
enum class UpdateOption : int {
  FirmwareAndConfiguration = 0,
  Firmware = 1,
  Configuration = 2,
};

// What one device update is asked to do, and where: the update description is built from it.
struct UpdateRequest {
  std::array<std::string, 4> address;  // the four bytes, in plain decimal (Numeric_Address)
  UpdateOption option = UpdateOption::FirmwareAndConfiguration;
  bool read_back = true;
  std::filesystem::path exe_dir;             // the workspace: the description and the updater are here
  std::filesystem::path master_dir;          // firmware and web pages
  std::filesystem::path active_project_dir;  // its bin folder holds the bank files
  std::filesystem::path wine;                // starts a Windows updater; empty: found on PATH (Find_Wine)
};

inline constexpr const char* kUpdateDescriptionFileName = "Ethernet_Update.xml";

// The option of a list index 0, 1 or 2; nothing for any other index.
std::optional<UpdateOption> Update_Option_From_Index(int index);

// "0x" followed by this model's protection code (the build setting QM_PROTECTION_CODE).
std::string Protection_Code();

// ExeDir/Ethernet_Update.xml.
std::filesystem::path Update_Description_Path(const std::filesystem::path& exe_dir);

// Replaces the content of `doc` with the whole update description of `request`.
void Build_Update_Description(const UpdateRequest& request, pugi::xml_document& doc);

// Every file the description of `request` names, in the order the updater writes them.
std::vector<std::filesystem::path> Update_File_Paths(const UpdateRequest& request);

// The files the description of `request` names, checked before the updater is started:
// each a regular file, each inside its flash at its start address, and no two writes of
// one flash overlapping (Check_Flash_Plan). A failure names the file or the two at fault.
Status Check_Update_Files(const UpdateRequest& request);

// Builds the description and replaces exe_dir/Ethernet_Update.xml atomically; a
// failure carries the error text to show (the updater must then not be started).
Status Compile_XML_Parameter(const UpdateRequest& request);

}  // namespace qm
