#include "core/image/compile.h"

#include <optional>
#include <string_view>

#include "core/image/dali_sections.h"
#include "core/image/parameter_block.h"
#include "core/platform/atomic_file.h"
#include "core/platform/xml_document.h"

namespace qm::image {
namespace {

// A project file that may be absent: absent stays empty, present but malformed fails.
Status Load_If_Present(const std::filesystem::path& path, std::optional<pugi::xml_document>& doc) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return Status::Ok();
  doc.emplace();
  return xml::Load_File(*doc, path);
}

const pugi::xml_document* Present(const std::optional<pugi::xml_document>& doc) { return doc ? &*doc : nullptr; }

std::size_t Append_Dali_Tables(const DaliSections& sections, std::vector<std::uint8_t>& image, std::size_t position) {
  position = Serialise_Rule_Table(sections, image, position);
  return Serialise_Function_Table(sections, image, position);
}

}  // namespace

ProjectFiles Project_Files_In(const std::filesystem::path& project_dir) {
  return {project_dir / "ParGen.xml", project_dir / "DALI_Access.xml", project_dir / "DALI2_Access.xml"};
}

BankImages Build_Bank_Images(const ProjectDocuments& documents) {
  ParameterBlock block;
  DaliSections sections;
  Read_Device_Flags(documents.dali_access, sections, block);
  Read_Dali2_Rules(documents.dali2_access, sections, block);
  Read_Function_Rules(documents.dali2_access, sections);
  Read_Comm_Parameters(documents.par_gen, block);

  BankImages images{std::vector<std::uint8_t>(kBankSize), std::vector<std::uint8_t>(kEsp32_1Size),
                    std::vector<std::uint8_t>(kEsp32_2Size)};
  std::size_t position = Append_Dali_Tables(sections, images.Bank, 0);
  position = block.Serialise(images.Bank, position);
  Serialise_Device_Flags(sections, images.Bank, position);

  // The ESP32 variant keeps the tables elsewhere in flash; the block carries their addresses.
  block.Set_Addresses(kEsp32Addresses);
  block.Serialise(images.Esp32_1, 0);

  position = Append_Dali_Tables(sections, images.Esp32_2, 0);
  Serialise_Device_Flags(sections, images.Esp32_2, position);
  return images;
}

Status Compile_Configuration(const ProjectFiles& files, BankImages& images) {
  images = BankImages{};
  std::optional<pugi::xml_document> par_gen, dali_access, dali2_access;
  for (const auto& [path, doc] : {std::pair{&files.DaliAccessFile, &dali_access},
                                  std::pair{&files.Dali2AccessFile, &dali2_access},
                                  std::pair{&files.ParGenFile, &par_gen}}) {
    if (Status loaded = Load_If_Present(*path, *doc); !loaded) return loaded;
  }
  images = Build_Bank_Images({Present(par_gen), Present(dali_access), Present(dali2_access)});
  return Status::Ok();
}

Status Write_Bank_Files(const std::filesystem::path& project_dir, const BankImages& images) {
  const std::filesystem::path bin = project_dir / "bin";
  for (const auto& [name, image] : {std::pair{kBankFileName, &images.Bank}, std::pair{kEsp32_1FileName, &images.Esp32_1},
                                    std::pair{kEsp32_2FileName, &images.Esp32_2}}) {
    const std::filesystem::path path = bin / name;
    Remove_Stale_Temporaries(path);
    const std::string_view bytes(reinterpret_cast<const char*>(image->data()), image->size());
    if (Status written = Write_File_Atomically(path, bytes); !written) return written;
  }
  return Status::Ok();
}

}  // namespace qm::image
