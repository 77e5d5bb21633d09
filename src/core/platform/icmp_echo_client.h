#pragma once

#include "core/platform/icmp_echo.h"

namespace qm {

// Placeholder until the ICMP client is built: every attempt fails.
class IcmpEchoClient final : public EchoClient {
 public:
  EchoResult Echo(const std::string&, const std::string&, int) override {
    return {EchoResult::Kind::Error, 0, "ICMP echo is not available"};
  }
};

}  // namespace qm
