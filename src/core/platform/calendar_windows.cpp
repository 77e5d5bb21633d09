#include "core/platform/calendar.h"

namespace qm {

std::tm Utc_Calendar(std::time_t seconds) {
  std::tm utc{};
  gmtime_s(&utc, &seconds);
  return utc;
}

std::tm Local_Calendar(std::time_t seconds, long& offset_seconds) {
  std::tm local{};
  localtime_s(&local, &seconds);
  // The local fields read as UTC lie as far from the moment as the zone lies from UTC.
  std::tm as_utc = local;
  offset_seconds = static_cast<long>(_mkgmtime(&as_utc) - seconds);
  return local;
}

std::time_t Utc_Seconds(std::tm utc) { return _mkgmtime(&utc); }

}  // namespace qm
