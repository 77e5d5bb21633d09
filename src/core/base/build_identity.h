#pragma once

namespace qm {

// Fixed identity texts of this build.
inline constexpr const char* kWindowTitle = "Velkor - Configurator RX40516 - DALI / Serial ";
inline constexpr const char* kSoftwareCode = "RX40516";
inline constexpr const char* kDeviceCode = "RH40516";
inline constexpr const char* kSoftwareDescription = "DALI / Serial - Converter";
inline constexpr const char* kSoftwareVersion = "1.105";
inline constexpr const char* kDocumentCode = "RM40516";
inline constexpr const char* kDefaultIpAddress = "192.168.2.205";

// Build settings of this model (README, "Build settings").
inline constexpr const char* kMakerWebServer = QM_MAKER_WEB_SERVER;
inline constexpr const char* kProtectionCode = QM_PROTECTION_CODE;

}  // namespace qm
