// The settings file may be edited or damaged by hand: any bytes must read without a
// crash, and what is read must be written and read back to the same values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/app/settings.h"

namespace {

bool Same_Persisted_Values(const qm::ProgramState& a, const qm::ProgramState& b) {
  return a.ActiveProjectName == b.ActiveProjectName && a.LastIpAddress == b.LastIpAddress &&
         a.LanguageName == b.LanguageName && a.EnableInternet == b.EnableInternet &&
         a.EnableUpdate == b.EnableUpdate && a.EnableJumpFieldTables == b.EnableJumpFieldTables &&
         a.DoubleClickAutoSize == b.DoubleClickAutoSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::ProgramState state;
  qm::Read_Setting_Buffer(state, std::string_view(reinterpret_cast<const char*>(data), size));

  qm::ProgramState reread;
  qm::Read_Setting_Buffer(reread, qm::Setting_Document_Text(state));
  if (!Same_Persisted_Values(state, reread)) std::abort();
  return 0;
}
