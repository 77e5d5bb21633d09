#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/platform/result.h"
#include "core/platform/status.h"

namespace qm::report {

// What the report says about the site and the people who hand it over, kept per project
// in Report.xml in the project folder, beside (never inside) the three project files:
// <Report><Site>...</Site><Address>...</Address>...</Report>.
inline constexpr const char* kHandoverFileName = "Report.xml";
inline constexpr const char* kHandoverRoot = "Report";

enum HandoverField : std::size_t {
  kSite,
  kSiteAddress,
  kCustomer,
  kInstaller,
  kCompany,
  kCommissioningDate,
  kNotes,
  kHandoverFieldCount
};
inline constexpr std::array<const char*, kHandoverFieldCount> kHandoverElements{
    "Site", "Address", "Customer", "Installer", "Company", "CommissioningDate", "Notes"};

struct HandoverFields {
  std::array<std::string, kHandoverFieldCount> values;
  bool operator==(const HandoverFields&) const = default;
};

// Reads project_dir/Report.xml with the bounded reader of every project file; a missing
// file gives empty fields, a missing element an empty one. A file that is not one fails.
Result<HandoverFields> Read_Handover_Fields(const std::filesystem::path& project_dir);

// Replaces project_dir/Report.xml as a whole, keeping any element of it that is not one
// of the fields. Characters XML cannot hold (controls other than tab and line end) are
// dropped, and every field but the notes is kept on one line.
Status Write_Handover_Fields(const std::filesystem::path& project_dir, const HandoverFields& fields);

}  // namespace qm::report
