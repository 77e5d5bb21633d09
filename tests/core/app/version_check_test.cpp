// The version check's reading of the answer and its web addresses, with a fake web client.
#include "core/app/version_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/i18n/language_file.h"
#include "support/fakes.h"

namespace qm {
namespace {

// The rows place the limit between 1.105, which is not newer, and 1.106, which is. "VER. 1.1059"
// counts as 1.105 because only three decimals are read, and "VER. 10.000" cannot be read, so it is
// not newer despite its size. An empty optional stands for a failed request.
TEST(CheckVersion, AnswerTexts) {
  const struct {
    std::optional<std::string> body;
    bool newer;
  } cases[] = {
      {"VER. 1.106", true},  {"ver. 1.106", true},   {"X 1.200", true},     {"  VER. 2.000  ", true},
      {"VER. 1.105", false}, {"VER. 1.1059", false}, {"VER. 0.000", false}, {"ver. 0.000", false},
      {"VER. 1.2", false},   {"VER. 10.000", false}, {"", false},           {"   ", false},
      {std::nullopt, false}, {"VER. a.bcd", false},  {"1.106", true},
  };
  ProgramState state;
  state.MakerWebServer = "http://127.0.0.1:9";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.value_or("<failed>"));
    // A new client for each case keeps the request count at one. The request is expected even
    // where the answer fails or is unreadable.
    test::FakeHttpClient http;
    http.body = c.body;
    EXPECT_EQ(Check_Version(state, http), c.newer ? VersionCheck::NewerVersion : VersionCheck::NoNewerVersion);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0], "http://127.0.0.1:9/home/download/GetversionSW.asp?nomesw=RX40516");
  }
}

// A check that cannot be made at all sends nothing and says why: it never reads as one that
// found no newer version.
TEST(CheckVersion, ACheckThatCannotBeMadeSendsNothingAndSaysWhy) {
  // The second row lacks both the server and the client, which fixes the order of the checks: the
  // missing server is the one reported.
  const struct {
    const char* web_server;
    bool web_client;
    VersionCheck result;
    const char* reason;
  } cases[] = {
      {"", true, VersionCheck::NoWebServer, "no web server"},
      {"", false, VersionCheck::NoWebServer, "no web server"},
      {"http://127.0.0.1:9", false, VersionCheck::NoWebClient, "no web client"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.web_server) + (c.web_client ? " with" : " without") + " a web client");
    ProgramState state;
    state.MakerWebServer = c.web_server;
    test::FakeHttpClient http;
    http.available = c.web_client;
    // This answer would read as a newer version, so a check that wrongly used it would give a
    // different result.
    http.body = "VER. 9.999";
    const VersionCheck result = Check_Version(state, http);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(http.requests.empty());
    const std::string& text = Builtin_Text(Version_Check_Text(result));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Could not check for updates: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
}

// The rows agree with taking the first digit and the three characters after the separator as one
// number: "1.105" gives "1" and "105", so 1105, and "-.105" gives -105. The separator may be any
// character, as "1x106" shows, and what follows the third decimal is dropped. One word may stand
// in front, but not two. Unreadable text gives -1, which keeps it apart from the 0 of "0.000".
TEST(ConvVersion, Table) {
  const struct {
    const char* text;
    int number;
  } cases[] = {
      {"1.105", 1105},      {"VER. 1.106", 1106},   {"VER. 2.000", 2000}, {"VER. 1.1059", 1105}, {"X 1.200", 1200},
      {"ver. 1.106", 1106}, {"VER. 0.000", 0},      {"VER. 1.2", -1},     {"VER. 10.000", -1},   {"", -1},
      {"VER.", -1},         {"VER.  1.106 ", 1106}, {"VER. -.105", -105}, {"VER. +.105", 105},   {"VER. 1.1a5", -1},
      {"VER. 1.-05", -1},   {"A B 1.106", -1},      {"1x106", 1106},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Conv_Version(c.text), c.number) << '"' << c.text << '"';
  }
}

TEST(WebAddresses, FollowMakerWebServerAndAreEmptyWithoutIt) {
  ProgramState state;
  state.MakerWebServer = "https://maker.test";
  EXPECT_EQ(Home_Page_Address(state), "https://maker.test/HOME/default.asp?frompg=RX40516");
  EXPECT_EQ(Download_Page_Address(state), "https://maker.test/Home/download/download.asp#RH40516");
  // Without a server the whole address must be empty, not a bare path.
  state.MakerWebServer.clear();
  EXPECT_EQ(Home_Page_Address(state), "");
  EXPECT_EQ(Download_Page_Address(state), "");
}

}  // namespace
}  // namespace qm
