#include "core/image/compile.h"

#include <string_view>

#include "core/image/dali_sections.h"
#include "core/image/parameter_block.h"
#include "core/platform/atomic_file.h"
#include "core/platform/safe_file.h"
#include "core/platform/xml_document.h"
#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm::image {
namespace {

// A project file that may be absent: absent leaves no document; present but malformed, no
// regular file, a link that cannot be followed or one that leads out of the project folder fails.
LoadedFile Load_If_Present(const std::filesystem::path& path) {
  LoadedFile loaded;
  if (path.empty()) return loaded;
  const Status inside = Check_Stays_Inside(path, path.parent_path());
  const Result<bool> present = inside ? Probe_Regular_File(path) : Result<bool>(inside);
  loaded.status = present.status();
  loaded.readable = present.ok();
  if (!present || !*present) return loaded;
  Result<xml::KeptDocument> document = xml::Load_Kept_File(path);
  loaded.status = document.status();
  if (document) loaded.document = std::move(*document);
  return loaded;
}

std::size_t Append_Dali_Tables(const DaliSections& sections, std::vector<std::uint8_t>& image, std::size_t position) {
  position = Serialise_Rule_Table(sections, image, position);
  return Serialise_Function_Table(sections, image, position);
}

// The compile between its steps: the parameter block and the DALI sections filled so far,
// each step reading one project file (null when the file is missing).
class ImageBuilder {
 public:
  void Read_Device_File(const pugi::xml_document* dali_access) { Read_Device_Flags(dali_access, sections_, block_); }

  void Read_Dali2_File(const pugi::xml_document* dali2_access) {
    Read_Dali2_Rules(dali2_access, sections_, block_);
    Read_Function_Rules(dali2_access, sections_);
  }

  void Read_Comm_File(const pugi::xml_document* par_gen) { Read_Comm_Parameters(par_gen, block_); }

  BankImages Serialise() {
    BankImages images{std::vector<std::uint8_t>(kBankSize), std::vector<std::uint8_t>(kEsp32_1Size),
                      std::vector<std::uint8_t>(kEsp32_2Size)};
    std::size_t position = Append_Dali_Tables(sections_, images.Bank, 0);
    position = block_.Serialise(images.Bank, position);
    Serialise_Device_Flags(sections_, images.Bank, position);

    // The ESP32 variant keeps the tables elsewhere in flash; the block carries their addresses.
    block_.Set_Addresses(kEsp32Addresses);
    block_.Serialise(images.Esp32_1, 0);

    position = Append_Dali_Tables(sections_, images.Esp32_2, 0);
    Serialise_Device_Flags(sections_, images.Esp32_2, position);
    return images;
  }

 private:
  ParameterBlock block_;
  DaliSections sections_;
};

}  // namespace

ProjectFiles Project_Files_In(const std::filesystem::path& project_dir) {
  return {project_dir / kParGenFileName, project_dir / dali::kDeviceFileName, project_dir / dali::kDali2FileName};
}

Status Check_Project_Folder(const std::filesystem::path& project_dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(project_dir, ec)) return Status::Failed("no project folder " + project_dir.string());
  const ProjectFiles files = Project_Files_In(project_dir);
  bool any = false;
  for (const std::filesystem::path* file : {&files.ParGenFile, &files.DaliAccessFile, &files.Dali2AccessFile}) {
    // A link that leads nowhere counts as present: it is refused where it is read, not taken for missing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(*file, ec))) continue;
    any = true;
    if (Status inside = Check_Stays_Inside(*file, project_dir); !inside) return inside;
  }
  if (!any) {
    return Status::Failed(project_dir.string() + ": not a project folder: no " + std::string(kParGenFileName) + ", " +
                          dali::kDeviceFileName + " or " + dali::kDali2FileName);
  }
  return Status::Ok();
}

BankImages Build_Bank_Images(const ProjectDocuments& documents) {
  ImageBuilder builder;
  builder.Read_Device_File(documents.dali_access);
  builder.Read_Dali2_File(documents.dali2_access);
  builder.Read_Comm_File(documents.par_gen);
  return builder.Serialise();
}

ProjectDocuments LoadedProject::Documents() const {
  return {par_gen.document.get(), dali_access.document.get(), dali2_access.document.get()};
}

Status LoadedProject::First_Failure() const {
  for (const LoadedFile* file : {&dali_access, &dali2_access, &par_gen}) {
    if (!file->status) return file->status;
  }
  return Status::Ok();
}

LoadedProject Load_Project(const ProjectFiles& files) {
  return {files, Load_If_Present(files.ParGenFile), Load_If_Present(files.DaliAccessFile),
          Load_If_Present(files.Dali2AccessFile)};
}

Result<BankImages> Compile_Configuration(const ProjectFiles& files) {
  const LoadedProject project = Load_Project(files);
  if (Status failed = project.First_Failure(); !failed) return failed;
  return Build_Bank_Images(project.Documents());
}

Result<SetWrite> Write_Bank_Files(const std::filesystem::path& project_dir, const BankImages& images,
                                  const ExchangeFolders& exchange) {
  const std::filesystem::path bin = project_dir / "bin";
  // A bin that leads elsewhere would receive the files wherever it points.
  if (Status inside = Check_Stays_Inside(bin, project_dir); !inside) return inside;
  std::vector<FileContent> set;
  for (const auto& [name, image] :
       {std::pair{kBankFileName, &images.Bank}, std::pair{kEsp32_1FileName, &images.Esp32_1},
        std::pair{kEsp32_2FileName, &images.Esp32_2}}) {
    set.push_back({name, std::string_view(reinterpret_cast<const char*>(image->data()), image->size())});
  }
  return Write_File_Set_Atomically(bin, set, exchange);
}

}  // namespace qm::image
