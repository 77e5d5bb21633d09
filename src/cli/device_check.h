#pragma once

#include <string>

#include "core/update/device_address.h"
#include "core/update/device_update.h"
#include "core/update/reachability.h"

namespace qm::cli {

// The built-in English texts, for what the commands print.
const UiStrings& English_Strings();

// Prints how an update failed, as the update dialog would show it, on stderr.
void Report_Update_Failure(const DeviceUpdateOutcome& outcome, const std::string& host, const char* command);

// The reachability check of the update dialog, without windows to service, against the real
// ICMP echo client. Prints the dialog's message on stderr when the device is not reachable.
PingOutcome Check_Device(const std::string& host, const char* command);

}  // namespace qm::cli
