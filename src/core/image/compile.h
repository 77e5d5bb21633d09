#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/image/project_documents.h"
#include "core/platform/atomic_file.h"
#include "core/platform/result.h"
#include "core/platform/status.h"
#include "core/platform/xml_document.h"

namespace qm::image {

// Where the compiler finds the project's three files; a missing file leaves its sections at their reset values.
struct ProjectFiles {
  std::filesystem::path ParGenFile, DaliAccessFile, Dali2AccessFile;
};

// The three images the converter keeps in flash: bank.bin, bank_ESP32_1.bin, bank_ESP32_2.bin.
struct BankImages {
  std::vector<std::uint8_t> Bank, Esp32_1, Esp32_2;
};

inline constexpr std::size_t kBankSize = 10496;
inline constexpr std::size_t kEsp32_1Size = 2048;
inline constexpr std::size_t kEsp32_2Size = 8448;
inline constexpr const char* kBankFileName = "bank.bin";
inline constexpr const char* kEsp32_1FileName = "bank_ESP32_1.bin";
inline constexpr const char* kEsp32_2FileName = "bank_ESP32_2.bin";

// The files of the project in `project_dir`: ParGen.xml, DALI_Access.xml, DALI2_Access.xml.
ProjectFiles Project_Files_In(const std::filesystem::path& project_dir);

// Whether `project_dir` may be read as a project: a folder holding at least one of the three
// project files, none of them a symbolic link that leads out of it. Any other folder (`/`, a
// home) is refused, so that nothing is compiled from defaults into whatever `bin` it has.
Status Check_Project_Folder(const std::filesystem::path& project_dir);

// One project file as loaded once for the compile and the project check alike.
struct LoadedFile {
  xml::KeptDocument document;  // null for a missing file or one that failed
  Status status = Status::Ok();
  bool readable = true;  // false when the failure came before parsing: no regular file, a link out of the project
};

struct LoadedProject {
  ProjectFiles files;
  LoadedFile par_gen, dali_access, dali2_access;

  ProjectDocuments Documents() const;
  // The first file that failed, in the compile's order (device file, DALI-2 file, ParGen.xml).
  Status First_Failure() const;
};

// Loads the three files afresh: a missing file is no failure; one that is no regular file, a
// link that cannot be followed or leads out of the project folder, or not well-formed XML is.
LoadedProject Load_Project(const ProjectFiles& files);

// Load_Project, then Build_Bank_Images; the first failure with the XML layer's or the system's text.
Result<BankImages> Compile_Configuration(const ProjectFiles& files);

// The compile proper, from documents already loaded: no file access, the same bytes for the same input.
BankImages Build_Bank_Images(const ProjectDocuments& documents);

// Writes the three files into project_dir/bin as a set (Write_File_Set_Atomically): the old
// three or the new three, never a mix, a crash or a power loss included; Unchanged, with
// nothing written, when bin holds them already. Reports path and reason. The folder is not
// created, and a bin that is a symbolic link leading out of the project folder is refused.
// The caller holds the project's lock. `exchange` is the system's except in tests.
Result<SetWrite> Write_Bank_Files(const std::filesystem::path& project_dir, const BankImages& images,
                                  const ExchangeFolders& exchange = System_Exchange_Folders);

}  // namespace qm::image
