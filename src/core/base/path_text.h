#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm::text {

// A path as the programs write it: UTF-8, with '/' between its parts on every system (Windows
// reads '/' as well), so that what a command prints is the same wherever it runs.
std::string Path_Text(const std::filesystem::path& path);

// The path that the UTF-8 text `text` names; Path_Text reads back to the same path.
std::filesystem::path Path_Of_Text(std::string_view text);

}  // namespace qm::text
