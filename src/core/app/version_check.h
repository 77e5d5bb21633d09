#pragma once

#include <string>

#include "core/app/program_state.h"
#include "core/platform/http_client.h"

namespace qm {

// True when the maker's web server announces a version newer than kSoftwareVersion.
// Any failure counts as no newer version; with no MakerWebServer nothing is sent.
bool Check_Version(const ProgramState& state, HttpClient& http);

// The version number of a version text ("VER. 1.106" gives 1106), or -1.
int Conv_Version(const std::string& Ver_str);

// Addresses on the maker's web server; empty while MakerWebServer is empty.
std::string Home_Page_Address(const ProgramState& state);
std::string Download_Page_Address(const ProgramState& state);

}  // namespace qm
