/*
 * Tests the checks on the values of the ParGen window, first as a single verdict and then as a
 * full list. Controllo_Dati gives the message number of the first failing check or nothing, so its
 * cases pin both the limits of each field and the order of the checks. Check_ParGen_Values goes on
 * past a failure and pairs each text number with the element it concerns, adding warnings about
 * mask, address and gateway. Both tests are tables of edits: a case takes fresh default values,
 * changes a few fields and states the outcome.
 */
#include "core/comm/par_gen_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// The gateway in use, with one of its octets set to `text`.
std::function<void(ParGenValues&)> In_Use_Gateway(int octet, const char* text) {
  // Captured by value, because the returned function runs after octet and text have gone out of
  // scope. The pointer itself is copied, so text must outlive the call, which string literals do.
  return [=](ParGenValues& v) {
    // Without this flag the octet would not be range checked, and a case such as "256" would pass.
    v.gateway_enabled = true;
    v.gateway[octet] = text;
  };
}

// Each case starts from the window's fallbacks, which pass every check.
TEST(ControlloDati, FirstFailingCheckNamesItsMessage) {
  struct Case {
    const char* what;
    std::function<void(ParGenValues&)> edit;
    // The text number of the first failing check; no value means that the data passes.
    std::optional<int> message;
  };
  // The cases sit on both sides of the limits: octets pass at 0 and 255 and fail at -1 and 256,
  // the ID passes at 247 and fails at 0 and 248. The port has a gap in its range: 9999 and 65535
  // pass but 10000 is refused, and "+10000" is too, so the number counts and not its spelling.
  const Case cases[] = {
      {"fallbacks pass", [](ParGenValues&) {}, std::nullopt},
      {"IP1 256", [](ParGenValues& v) { v.ip[0] = "256"; }, 469},
      {"IP1 empty", [](ParGenValues& v) { v.ip[0] = ""; }, 469},
      {"IP2 -1", [](ParGenValues& v) { v.ip[1] = "-1"; }, 470},
      {"IP3 text", [](ParGenValues& v) { v.ip[2] = "x"; }, 471},
      {"IP4 ' 5'", [](ParGenValues& v) { v.ip[3] = " 5"; }, 472},
      {"octets 007, +5, 0 and 255 pass",
       [](ParGenValues& v) {
         // Leading zeros and a plus sign are accepted in an octet, while the leading blank of " 5"
         // in the case before is not.
         v.ip = {"007", "+5", "0", "255"};
       },
       std::nullopt},
      {"SM1", [](ParGenValues& v) { v.subnet[0] = "1000"; }, 473},
      {"SM2", [](ParGenValues& v) { v.subnet[1] = ""; }, 474},
      {"SM3", [](ParGenValues& v) { v.subnet[2] = "256"; }, 475},
      {"SM4", [](ParGenValues& v) { v.subnet[3] = "-0x1"; }, 476},
      {"gateway unused: its octets are not checked",
       [](ParGenValues& v) {
         // None of these would pass as an octet of a gateway in use, so the case fails if the
         // range checks stop depending on gateway_enabled.
         v.gateway = {"abc", "", "999", "-5"};
       },
       std::nullopt},
      {"gateway unused, but an octet holds a character the file cannot hold",
       [](ParGenValues& v) { v.gateway[2] = "1\x07"; }, 3374},
      {"GAT1", In_Use_Gateway(0, "abc"), 477},
      {"GAT1 with a control character", In_Use_Gateway(0, "1\x07"), 477},
      {"GAT2", In_Use_Gateway(1, "256"), 478},
      {"GAT3", In_Use_Gateway(2, ""), 479},
      {"GAT4", In_Use_Gateway(3, "-1"), 480},
      {"gateway in use and valid", [](ParGenValues& v) { v.gateway_enabled = true; }, std::nullopt},
      {"port 10000", [](ParGenValues& v) { v.console_port = "10000"; }, 466},
      {"port +10000", [](ParGenValues& v) { v.console_port = "+10000"; }, 466},
      {"port 65536", [](ParGenValues& v) { v.console_port = "65536"; }, 466},
      {"port -1", [](ParGenValues& v) { v.console_port = "-1"; }, 466},
      {"port 0", [](ParGenValues& v) { v.console_port = "0"; }, std::nullopt},
      {"port 65535", [](ParGenValues& v) { v.console_port = "65535"; }, std::nullopt},
      {"port 9999", [](ParGenValues& v) { v.console_port = "9999"; }, std::nullopt},
      {"ID 0", [](ParGenValues& v) { v.id_board = "0"; }, 1854},
      {"ID 248", [](ParGenValues& v) { v.id_board = "248"; }, 1854},
      {"ID empty", [](ParGenValues& v) { v.id_board = ""; }, 1854},
      {"ID 247", [](ParGenValues& v) { v.id_board = "247"; }, std::nullopt},
      {"flags are not checked", [](ParGenValues& v) { v.disable_scan = v.enable_dali2 = true; }, std::nullopt},
      {"serial line without selection",
       [](ParGenValues& v) { v.serial_line = v.baud_rate = v.parity = kNoSelection; },
       2800},
      {"rate without selection", [](ParGenValues& v) { v.baud_rate = v.parity = kNoSelection; }, 2801},
      {"parity without selection", [](ParGenValues& v) { v.parity = kNoSelection; }, 2802},
      {"edits before lists",
       [](ParGenValues& v) {
         // Two faults at once show the order: 1854 for the ID wins over 2800 for the serial line,
         // although its number is lower only by chance of numbering.
         v.serial_line = kNoSelection;
         v.id_board = "0";
       },
       1854},
      {"IP before subnet",
       [](ParGenValues& v) {
         v.ip[3] = "";
         v.subnet[0] = "";
       },
       472},
      {"subnet before gateway",
       [](ParGenValues& v) {
         // The last subnet octet is set against the first gateway octet, so the whole subnet group
         // has to be finished before the gateway group starts.
         v.subnet[3] = "";
         v.gateway_enabled = true;
         v.gateway[0] = "";
       },
       476},
      {"gateway before port",
       [](ParGenValues& v) {
         v.gateway_enabled = true;
         v.gateway[3] = "";
         v.console_port = "";
       },
       480},
      {"port before ID",
       [](ParGenValues& v) {
         v.console_port = "";
         v.id_board = "";
       },
       466},
      {"everything wrong reports IP1",
       [](ParGenValues& v) {
         // With all twelve octets, the port and the ID empty, the answer is still the very first
         // check, 469.
         v.ip = v.subnet = v.gateway = {"", "", "", ""};
         v.gateway_enabled = true;
         v.console_port = v.id_board = "";
       },
       469},
  };
  for (const Case& c : cases) {
    // New values for each case, so that no edit carries over into the next one.
    ParGenValues values;
    c.edit(values);
    EXPECT_EQ(Controllo_Dati(values), c.message) << c.what;
  }
}

// What Check_ParGen_Values lists past the first error: every failing check, then the
// address warnings once the octets are in range.
TEST(CheckParGenValues, EveryProblemWithItsElement) {
  struct Case {
    const char* what;
    std::function<void(ParGenValues&)> edit;
    // Text number and element name of each expected problem, in the order in which the check lists
    // them.
    std::vector<std::pair<int, std::string>> problems;
  };
  // Builds an edit that replaces address and mask together, since the address warnings depend on
  // both.
  const auto address = [](std::array<std::string, 4> ip, std::array<std::string, 4> mask) {
    return [=](ParGenValues& v) {
      v.ip = ip;
      v.subnet = mask;
    };
  };
  const Case cases[] = {
      {"fallbacks", [](ParGenValues&) {}, {}},
      {"every failure, no stop",
       [](ParGenValues& v) {
         // Three faults in separate groups must all be listed, in checking order and not by
         // number: 470, 466, 1854.
         v.ip[1] = "x";
         v.console_port = "10000";
         v.id_board = "0";
       },
       {{470, "MTCPs_IP2"}, {466, "DALI_CONSOLE_PORT"}, {1854, "SERIAL_ID_BOARD"}}},
      {"an octet out of range: no address warning", address({"300", "0", "0", "0"}, {"255", "0", "255", "0"}),
       {{469, "MTCPs_IP1"}}},
      {"mask broken in its third octet", address({"10", "0", "0", "5"}, {"255", "0", "255", "0"}),
       {{2858, "MTCPs_SUB3"}}},
      {"mask broken inside its first octet", address({"10", "0", "0", "5"}, {"253", "0", "0", "0"}),
       {{2858, "MTCPs_SUB1"}}},
      {"network address", address({"192", "168", "0", "0"}, {"255", "255", "255", "0"}), {{2860, "MTCPs_IP4"}}},
      {"broadcast address", address({"10", "1", "255", "255"}, {"255", "255", "0", "0"}), {{2861, "MTCPs_IP4"}}},
      {"a /31 has neither", address({"10", "0", "0", "0"}, {"255", "255", "255", "254"}), {}},
      {"gateway outside the subnet",
       [](ParGenValues& v) {
         // Address and mask keep their fallbacks here, so the gateway is measured against those;
         // the warning is placed on its first octet.
         v.gateway_enabled = true;
         v.gateway = {"192", "168", "1", "1"};
       },
       {{2859, "MTCPs_GAT1"}}},
      {"gateway not in use is not checked", [](ParGenValues& v) { v.gateway = {"abc", "1", "1", "1"}; }, {}},
  };
  for (const Case& c : cases) {
    ParGenValues values;
    c.edit(values);
    std::vector<std::pair<int, std::string>> found;
    for (const ParGenProblem& problem : Check_ParGen_Values(values)) {
      found.emplace_back(problem.text_index, problem.element);
      // The numbers used in these cases split cleanly: 2858 to 2861 are warnings, the lower ones
      // errors. A new case with a higher error number would need another rule here.
      EXPECT_EQ(problem.severity, problem.text_index >= 2858 ? Severity::Warning : Severity::Error) << c.what;
    }
    EXPECT_EQ(found, c.problems) << c.what;
  }
}

}  // namespace
}  // namespace qm
