#include "core/comm/par_gen_check.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/text.h"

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
  if (!text::Whole_Number_Between(*check.text, check.low, check.high)) return true;
  return check.message == kConsolePortMessage && text::Whole_Number(*check.text) == kApplicationPort;
}

}  // namespace

std::optional<int> Controllo_Dati(const ParGenValues& values) {
  for (const RangeCheck& check : Checks_In_Order(values)) {
    if (Fails(check)) return check.message;
  }
  return std::nullopt;
}

}  // namespace qm
