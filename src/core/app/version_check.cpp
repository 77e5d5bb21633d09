/*
 * Asks a web server for a version text, compares it with the built-in version and turns the
 * outcome into a result code, a UI text number or a page address. The answer is trimmed, reduced
 * to a four-digit number by Conv_Version and compared as an integer. An empty server name makes
 * each address empty, which Check_Version reads as "no server" before it looks at the web client.
 */
#include "core/app/version_check.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

// Removes every character of code 32 or less from both ends (blanks, and the line
// end a server may put after its answer).
std::string Trim(const std::string& text) {
  const auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  const auto first = std::find_if_not(text.begin(), text.end(), is_blank);
  // base() turns the reverse iterator into the position just past the last kept character. In a
  // text of blanks alone it is the beginning while `first` is the end, hence the test of their
  // order below.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), is_blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string Upper_Ascii(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A decimal integer with an optional sign and nothing else; -1 when the text is not one.
int Parse_Signed_Decimal(const std::string& text) {
  const bool has_sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  const std::string digits = has_sign ? text.substr(1) : text;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return -1;
  const int value = std::stoi(digits);
  return text[0] == '-' ? -value : value;
}

std::string On_Maker_Web_Server(const ProgramState& state, const std::string& path) {
  if (state.MakerWebServer.empty()) return {};
  return state.MakerWebServer + path;
}

bool Announces_Newer_Version(const std::string& answer_text) {
  const std::string answer = Trim(answer_text);
  const std::string upper = Upper_Ascii(answer);
  if (upper.empty() || upper == "VER. 0.000") return false;
  const int local = Conv_Version(kSoftwareVersion);
  const int remote = Conv_Version(answer);
  // A text that gives no number counts as no newer version; with 1105 built in, "VER. 1.106" gives
  // 1106 and is newer.
  return local != -1 && remote != -1 && remote > local;
}

}  // namespace

int Conv_Version(const std::string& Ver_str) {
  const auto blank = Ver_str.find(' ');
  // Only what follows the first blank counts, so "VER. 1.106" leaves "1.106"; a text without a
  // blank is taken whole.
  const std::string number = Trim(blank == std::string::npos ? Ver_str : Ver_str.substr(blank + 1));
  // Five characters are the least that the indexes 0 to 4 below may read.
  if (number.size() < 5) return -1;
  // The second character, normally the dot, is skipped; anything after the fifth is ignored.
  return Parse_Signed_Decimal({number[0], number[2], number[3], number[4]});
}

VersionCheck Check_Version(const ProgramState& state, HttpClient& http) {
  const std::string url =
      On_Maker_Web_Server(state, "/home/download/GetversionSW.asp?nomesw=" + std::string(kSoftwareCode));
  if (url.empty()) return VersionCheck::NoWebServer;
  if (!http.Available()) return VersionCheck::NoWebClient;
  return Announces_Newer_Version(http.Get(url).value_or(std::string())) ? VersionCheck::NewerVersion
                                                                        : VersionCheck::NoNewerVersion;
}

int Version_Check_Text(VersionCheck result) {
  switch (result) {
    case VersionCheck::NewerVersion: return 314;
    case VersionCheck::NoWebServer: return 3951;
    case VersionCheck::NoWebClient: return 3950;
    case VersionCheck::NoNewerVersion: break;
  }
  return 315;
}

std::string Home_Page_Address(const ProgramState& state) {
  return On_Maker_Web_Server(state, "/HOME/default.asp?frompg=" + std::string(kSoftwareCode));
}

std::string Download_Page_Address(const ProgramState& state) {
  return On_Maker_Web_Server(state, "/Home/download/download.asp#" + std::string(kDeviceCode));
}

}  // namespace qm
