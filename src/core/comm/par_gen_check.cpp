#include "core/comm/par_gen_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/text.h"

namespace qm {
namespace {

struct RangeCheck {
  const std::string* text;
  std::int32_t low;
  std::int32_t high;
  int message;
  bool octet;  // one of the address octets, which the address warnings need in range
};

constexpr std::int32_t kApplicationPort = 10000;  // taken by the converter itself
constexpr int kConsolePortMessage = 466;

constexpr int kNoSerialLine = 2800;
constexpr int kNoBaudRate = 2801;
constexpr int kNoParity = 2802;

constexpr int kMaskNotContiguous = 2858;
constexpr int kGatewayOutsideSubnet = 2859;
constexpr int kNetworkAddress = 2860;
constexpr int kBroadcastAddress = 2861;
constexpr int kUnusedGatewayUnheld = 3374;

std::vector<RangeCheck> Checks_In_Order(const ParGenValues& v) {
  std::vector<RangeCheck> checks;
  for (int i = 0; i < 4; ++i) checks.push_back({&v.ip[i], 0, 255, 469 + i, true});
  for (int i = 0; i < 4; ++i) checks.push_back({&v.subnet[i], 0, 255, 473 + i, true});
  if (v.gateway_enabled) {
    for (int i = 0; i < 4; ++i) checks.push_back({&v.gateway[i], 0, 255, 477 + i, true});
  }
  checks.push_back({&v.console_port, 0, 65535, kConsolePortMessage, false});
  checks.push_back({&v.id_board, 1, 247, 1854, false});
  return checks;
}

bool Fails(const RangeCheck& check) {
  if (!text::Whole_Number_Between(*check.text, check.low, check.high)) return true;
  return check.message == kConsolePortMessage && text::Whole_Number(*check.text) == kApplicationPort;
}

// A list left without a selection would be written as "-1", which the compiler cannot
// turn into what the window shows (nothing): each is refused with a text naming it.
void Add_Lists_Without_Selection(const ParGenValues& v, std::vector<ParGenProblem>& problems) {
  const std::pair<const int*, int> lists[] = {{&v.serial_line, kNoSerialLine}, {&v.baud_rate, kNoBaudRate},
                                              {&v.parity, kNoParity}};
  for (const auto& [position, text] : lists) {
    if (*position == kNoSelection) problems.push_back({text, ParGen_Element_Of(v, position), Severity::Error});
  }
}

// Four octets that passed their range checks, as one address.
std::uint32_t Address_Of(const std::array<std::string, 4>& octets) {
  std::uint32_t address = 0;
  for (const std::string& octet : octets) address = address << 8 | static_cast<std::uint32_t>(text::Whole_Number(octet).value_or(0));
  return address;
}

// A contiguous mask is ones, then zeros: its complement plus one is a power of two.
bool Is_Contiguous(std::uint32_t mask) {
  const std::uint32_t hosts = ~mask;
  return (hosts & (hosts + 1)) == 0;
}

// The octet of the mask where a one follows a zero.
int First_Broken_Octet(std::uint32_t mask) {
  int bit = 31;
  while (bit > 0 && (mask >> bit & 1U) != 0) --bit;  // the leading ones
  while (bit > 0 && (mask >> bit & 1U) == 0) --bit;  // the zeros after them
  return (31 - bit) / 8;
}

void Add_Address_Warnings(const ParGenValues& v, std::vector<ParGenProblem>& problems) {
  const auto warn = [&](int text, const std::string& field) {
    problems.push_back({text, ParGen_Element_Of(v, &field), Severity::Warning});
  };
  const std::uint32_t ip = Address_Of(v.ip);
  const std::uint32_t mask = Address_Of(v.subnet);
  if (!Is_Contiguous(mask)) {
    warn(kMaskNotContiguous, v.subnet[static_cast<size_t>(First_Broken_Octet(mask))]);
    return;
  }
  const std::uint32_t hosts = ~mask;
  // A /31 or /32 subnet has no network or broadcast address of its own.
  if (hosts > 1 && (ip & hosts) == 0) warn(kNetworkAddress, v.ip[3]);
  if (hosts > 1 && (ip & hosts) == hosts) warn(kBroadcastAddress, v.ip[3]);
  if (v.gateway_enabled && (Address_Of(v.gateway) & mask) != (ip & mask)) warn(kGatewayOutsideSubnet, v.gateway[0]);
}

}  // namespace

std::vector<ParGenProblem> Check_ParGen_Values(const ParGenValues& values) {
  std::vector<ParGenProblem> problems;
  bool octets_in_range = true;
  for (const RangeCheck& check : Checks_In_Order(values)) {
    if (!Fails(check)) continue;
    problems.push_back({check.message, ParGen_Element_Of(values, check.text), Severity::Error});
    octets_in_range = octets_in_range && !check.octet;
  }
  // The gateway's octets are checked only while it is in use, but are written all the same:
  // one that holds a character the project files cannot hold would make the save fail.
  for (const std::string& octet : values.gateway) {
    if (!values.gateway_enabled && text::First_Unheld_Character(octet)) {
      problems.push_back({kUnusedGatewayUnheld, ParGen_Element_Of(values, &octet), Severity::Error});
    }
  }
  Add_Lists_Without_Selection(values, problems);
  if (octets_in_range) Add_Address_Warnings(values, problems);
  return problems;
}

std::optional<ParGenProblem> First_ParGen_Error(const ParGenValues& values) {
  const std::vector<ParGenProblem> problems = Check_ParGen_Values(values);
  const auto error = std::find_if(problems.begin(), problems.end(),
                                  [](const ParGenProblem& p) { return p.severity == Severity::Error; });
  if (error == problems.end()) return std::nullopt;
  return *error;
}

std::optional<int> Controllo_Dati(const ParGenValues& values) {
  const std::optional<ParGenProblem> error = First_ParGen_Error(values);
  if (!error) return std::nullopt;
  return error->text_index;
}

}  // namespace qm
