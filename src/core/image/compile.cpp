#include "core/image/compile.h"

namespace qm::image {

Status Compile_Configuration(const ProjectFiles&, BankImages& images) {
  images = BankImages{};
  return Status::Failed("the configuration compiler is not built yet");
}

Status Write_Bank_Files(const std::filesystem::path&, const BankImages&) {
  return Status::Failed("the configuration compiler is not built yet");
}

}  // namespace qm::image
