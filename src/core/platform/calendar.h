#pragma once

#include <ctime>

namespace qm {

// The calendar fields of `seconds` in UTC.
std::tm Utc_Calendar(std::time_t seconds);

// The calendar fields of `seconds` in the local time zone, and that zone's distance from UTC then
// (east positive) in `offset_seconds`.
std::tm Local_Calendar(std::time_t seconds, long& offset_seconds);

// The moment that the UTC calendar fields `utc` name (the inverse of Utc_Calendar).
std::time_t Utc_Seconds(std::tm utc);

}  // namespace qm
