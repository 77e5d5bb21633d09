// The DALI Access window's readers of DALI_Access.xml and DALI2_Access.xml on any
// bytes: no crash, and what they read is written, read and written again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/dali/dali_access.h"
#include "core/dali/dali_files.h"
#include "core/platform/xml_document.h"

namespace {

using qm::dali::Table;

struct WindowTables {
  Table devices{qm::dali::kDeviceColumns, qm::dali::kDeviceRowCount};
  Table rules{qm::dali::kRuleColumns, qm::dali::kRuleRowCount};
  Table functions{qm::dali::kFunctionColumns, qm::dali::kFunctionRowCount};

  // The device values the window starts from before it reads the file.
  WindowTables() {
    qm::dali::Set_Device_Column(devices, qm::dali::kDevEnable, qm::dali::kNo);
    qm::dali::Set_Device_Column(devices, qm::dali::kDevMinMax, qm::dali::kNo);
    qm::dali::Set_Device_Column(devices, qm::dali::kDevRecall, qm::dali::kRecallNone);
  }
};

void Read_Both(const pugi::xml_document& doc, WindowTables& tables) {
  qm::dali::Read_Device_Document(doc, tables.devices);
  qm::dali::Read_Dali2_Document(doc, tables.functions, tables.rules);
}

std::string Written_Device_File(const WindowTables& tables) {
  pugi::xml_document doc;
  qm::dali::Build_Device_Document(doc, tables.devices);
  return qm::xml::Serialize(doc);
}

std::string Written_Dali2_File(const WindowTables& tables) {
  pugi::xml_document doc;
  qm::dali::Build_Dali2_Document(doc, tables.functions, tables.rules);
  return qm::xml::Serialize(doc);
}

// Reads a written file back into fresh tables and writes it again.
template <typename Write>
void Expect_Stable(const std::string& written, Write write) {
  const auto doc = qm::xml::Load_Buffer(written);
  if (!doc) std::abort();
  WindowTables again;
  Read_Both(*doc, again);
  if (write(again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto doc = qm::xml::Load_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  WindowTables tables;
  Read_Both(*doc, tables);
  Expect_Stable(Written_Device_File(tables), Written_Device_File);
  Expect_Stable(Written_Dali2_File(tables), Written_Dali2_File);
  return 0;
}
