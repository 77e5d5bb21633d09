/*
 * Converts calendar time through the reentrant POSIX calls, which fill the caller's own struct.
 */
#include "core/platform/calendar.h"

namespace qm {

std::tm Utc_Calendar(std::time_t seconds) {
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return utc;
}

std::tm Local_Calendar(std::time_t seconds, long& offset_seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  offset_seconds = local.tm_gmtoff;
  return local;
}

// timegm normalises the fields in place, which touches only this by-value copy.
std::time_t Utc_Seconds(std::tm utc) { return timegm(&utc); }

}  // namespace qm
