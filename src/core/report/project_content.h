#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/comm/par_gen_file.h"
#include "core/dali/dali_tables.h"
#include "core/image/compile.h"
#include "core/platform/result.h"

namespace qm::report {

// A project folder as the windows read it and as the compiler turns it into images.
struct ProjectContent {
  std::string name;  // the folder's name
  ParGenValues communication;
  dali::DaliTables tables;
  image::BankImages images;
};

// Reads the three project files of `project_dir` as the windows do and compiles them
// afresh; a missing file reads as the windows' fallbacks. A file that cannot be read
// fails with the reason.
Result<ProjectContent> Load_Project(const std::filesystem::path& project_dir);

// A value the project files of two projects hold differently, under its own path:
// "ParGen.ip", "devices[0].enable" (by short address), "rules[12].DeviceSensor" and
// "functions[3].Function" (by row, with the file's attribute names). Texts exactly as
// stored; a rule's Enable as "Y" or "N"; a list position as its item's text.
struct FileValueChange {
  std::string path;
  std::string before, after;
};

// Every value that differs between `a` and `b`, in a fixed order (communication,
// devices, rules, functions; row by row); paths are made for those values only.
std::vector<FileValueChange> Changed_File_Values(const ProjectContent& a, const ProjectContent& b);

// The text of a list position of the Set Communication window: the item, "none" for
// no selection, the number itself outside the list.
std::string List_Item_Text(std::span<const char* const> items, int position);

}  // namespace qm::report
