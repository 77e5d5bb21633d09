#include "core/comm/par_gen_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace {

struct RangeCheck {
  const std::string* text;
  std::int32_t low;
  std::int32_t high;
  int message;
};

constexpr std::int32_t kApplicationPort = 10000;  // taken by the converter itself
constexpr int kConsolePortMessage = 466;

std::int32_t Number_Of(const std::string& text) { return Integer_From_Text(text).value_or(-1); }

std::vector<RangeCheck> Checks_In_Order(const ParGenValues& v) {
  std::vector<RangeCheck> checks;
  for (int i = 0; i < 4; ++i) checks.push_back({&v.ip[i], 0, 255, 469 + i});
  for (int i = 0; i < 4; ++i) checks.push_back({&v.subnet[i], 0, 255, 473 + i});
  if (v.gateway_enabled) {
    for (int i = 0; i < 4; ++i) checks.push_back({&v.gateway[i], 0, 255, 477 + i});
  }
  checks.push_back({&v.console_port, 0, 65535, kConsolePortMessage});
  checks.push_back({&v.id_board, 1, 247, 1854});
  return checks;
}

bool Fails(const RangeCheck& check) {
  const std::int32_t value = Number_Of(*check.text);
  if (value < check.low || value > check.high) return true;
  return check.message == kConsolePortMessage && value == kApplicationPort;
}

}  // namespace

std::optional<int> Controllo_Dati(const ParGenValues& values) {
  for (const RangeCheck& check : Checks_In_Order(values)) {
    if (Fails(check)) return check.message;
  }
  return std::nullopt;
}

}  // namespace qm
