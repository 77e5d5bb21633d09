#include "core/app/version_check.h"

namespace qm {

// Placeholder until the version check is built.
bool Check_Version(const ProgramState&, HttpClient&) { return false; }
int Conv_Version(const std::string&) { return -1; }
std::string Home_Page_Address(const ProgramState&) { return {}; }
std::string Download_Page_Address(const ProgramState&) { return {}; }

}  // namespace qm
