#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json/dump_tree.h"
#include "core/image/bank_summary.h"
#include "core/platform/result.h"

namespace qm::report {

// One value that differs: where it is and its text on each side; nothing on the side
// that does not have it.
struct Difference {
  std::string path;
  std::optional<std::string> before, after;

  bool operator==(const Difference&) const = default;
};

// The differences between two decoded trees under `path`. Object members are matched
// by name; an array of objects whose first member is "entry" or "channel_code" is
// matched by that member's value (so a rule that moved shows as one entry gone and
// another one come, not as every entry after it changed), an array of values (a flag
// list) as one value, any other array by position.
void Diff_Trees(const json::DumpNode& a, const json::DumpNode& b, const std::string& path,
                std::vector<Difference>& out);

// What a comparison found. Image differences are those of the decoded bank files;
// file differences those of the values in the project files, which the image may not
// carry (blanks the compiler trims, letter case it ignores, rows after the first gap).
struct DiffResult {
  bool of_projects = false;
  std::vector<Difference> image;
  std::vector<Difference> files;
  std::vector<std::array<image::BankFileSummary, 2>> checksums;  // per bank file, the two sides

  bool Equal() const { return image.empty() && files.empty(); }
};

// Two bank files, each decoded; they must be of the same kind (size).
Result<DiffResult> Diff_Bank_Files(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Two project folders: their three files as the windows read them, and the images
// compiled from them.
Result<DiffResult> Diff_Projects(const std::filesystem::path& a, const std::filesystem::path& b);

// "path: before -> after" lines, images first, each part under a heading of its own,
// then the checksums of each bank file.
std::string Render_Diff_Text(const DiffResult& result);

// The same content as a tree, for JSON.
json::DumpNode Diff_As_Tree(const DiffResult& result);

}  // namespace qm::report
