// The floor of the compile benchmark as a program of its own, so that it pays a process
// start as `quillmere-cli compile` does: takes the project's lock, as every writer of a
// project must, loads the project's three files with the XML layer, and with --write also
// writes the given bank files into the project's bin folder durably (each written to a
// temporary, flushed, renamed into place, then the folder flushed once).
// Usage: compile_floor PROJECT_DIR [--write BANK_DIR]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/image/compile.h"
#include "core/platform/project_lock.h"
#include "core/platform/xml_document.h"

namespace {

namespace fs = std::filesystem;

bool Write_Durably(const fs::path& from, const fs::path& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(from)));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
  std::fclose(in);
  const fs::path temporary = to.string() + ".floor";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (!read || fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ::close(fd);
  return written && std::rename(temporary.c_str(), to.c_str()) == 0;
}

bool Sync_Folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return synced;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--write")) return 2;
  const fs::path project = argv[1];
  const qm::Result<qm::ProjectLock> lock = qm::Lock_Project(project, "compile_floor");
  if (!lock) return 1;
  const qm::image::ProjectFiles files = qm::image::Project_Files_In(project);
  for (const fs::path* path : {&files.DaliAccessFile, &files.Dali2AccessFile, &files.ParGenFile}) {
    if (!qm::xml::Load_File(*path)) return 1;
  }
  if (argc == 2) return 0;
  const fs::path banks = argv[3];
  for (const char* name : {qm::image::kBankFileName, qm::image::kEsp32_1FileName, qm::image::kEsp32_2FileName}) {
    if (!Write_Durably(banks / name, project / "bin" / name)) return 1;
  }
  return Sync_Folder(project / "bin") ? 0 : 1;
}
