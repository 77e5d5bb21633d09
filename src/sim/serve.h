#pragma once

#include <functional>

#include "flash/udp_link.h"
#include "sim/boot_loader.h"

namespace qm::sim {

// Answers the datagrams that reach `socket`. `lost` is asked once for each request received
// and once for each reply, and a true loses that datagram (to try the updater's resends).
class Server {
 public:
  Server(flash::UdpSocket& socket, BootLoader& loader, std::function<bool()> lost);

  // Receives one datagram, waiting at most `timeout_ms`, and answers it when it is a request.
  void Serve_One(int timeout_ms);

 private:
  flash::UdpSocket& socket_;
  BootLoader& loader_;
  std::function<bool()> lost_;
};

}  // namespace qm::sim
