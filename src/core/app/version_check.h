#pragma once

#include <string>

#include "core/app/program_state.h"
#include "core/platform/http_client.h"

namespace qm {

enum class VersionCheck {
  NewerVersion,    // the maker's web server announces a version newer than kSoftwareVersion
  NoNewerVersion,  // it announces none, or the request failed
  NoWebServer,     // nothing was asked: MakerWebServer is empty
  NoWebClient,     // nothing was asked: the program has no web client (HttpClient::Available)
};

// Asks the maker's web server for its newest version. A failed request counts as no newer
// version; a check that cannot be made at all says why, so that it is never taken for one that
// found nothing.
VersionCheck Check_Version(const ProgramState& state, HttpClient& http);

// The UI text that tells the result of a check: 314 for a newer version (which the options
// dialog makes a link to the download page), 315 for none, and for a check that could not be
// made, the text that says why.
int Version_Check_Text(VersionCheck result);

// The version number of a version text ("VER. 1.106" gives 1106), or -1.
int Conv_Version(const std::string& Ver_str);

// Addresses on the maker's web server; empty while MakerWebServer is empty.
std::string Home_Page_Address(const ProgramState& state);
std::string Download_Page_Address(const ProgramState& state);

}  // namespace qm
