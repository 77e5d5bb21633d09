// The endpoints of the flash link, the same on every system.
#include "flash/udp_link.h"

#ifndef _WIN32
#include <arpa/inet.h>
#endif

namespace qm::flash {

std::optional<sockaddr_in> Ipv4_Endpoint(const std::string& dotted, std::uint16_t port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_port = htons(port);
  if (::inet_pton(AF_INET, dotted.c_str(), &endpoint.sin_addr) != 1) return std::nullopt;
  return endpoint;
}

bool Same_Endpoint(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace qm::flash
