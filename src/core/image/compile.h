#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/platform/status.h"

namespace qm::image {

// Where the compiler finds the project's three files; a missing file leaves its sections at their reset values.
struct ProjectFiles {
  std::filesystem::path ParGenFile, DaliAccessFile, Dali2AccessFile;
};

// The three images the converter keeps in flash: bank.bin, bank_ESP32_1.bin, bank_ESP32_2.bin.
struct BankImages {
  std::vector<std::uint8_t> Bank, Esp32_1, Esp32_2;
};

// Reads the project files afresh; a file that is not well-formed XML fails with the XML layer's text.
Status Compile_Configuration(const ProjectFiles& files, BankImages& images);

// Writes the three files into project_dir/bin, each whole (temporary file and rename); reports path and reason.
Status Write_Bank_Files(const std::filesystem::path& project_dir, const BankImages& images);

}  // namespace qm::image
