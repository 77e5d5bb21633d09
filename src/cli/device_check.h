#pragma once

#include <string>

#include "core/update/device_address.h"
#include "core/update/device_update.h"
#include "core/update/reachability.h"

namespace qm::cli {

// How an update ended, as the update dialog would say it, on one line after "HOST: ".
std::string Outcome_Line(const DeviceUpdateOutcome& outcome, const std::string& host);

// The reachability check of the update dialog, without windows to service, against the real
// ICMP echo client.
PingOutcome Check_Device(const std::string& host);

}  // namespace qm::cli
