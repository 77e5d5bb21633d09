/*
 * Carries one datagram at a time from the socket through decoding and the boot loader to an
 * encoded reply.
 */
#include "sim/serve.h"

namespace qm::sim {

Server::Server(flash::UdpSocket& socket, BootLoader& loader, std::function<bool()> lost)
    : socket_(socket), loader_(loader), lost_(std::move(lost)) {}

void Server::Serve_One(int timeout_ms) {
  const auto datagram = socket_.Receive(timeout_ms);
  if (!datagram || lost_()) return;
  const std::optional<flash::Packet> request = flash::Decode(datagram->bytes);
  if (!request || request->Is_Reply()) return;
  const flash::Packet reply = loader_.Handle(*request, datagram->from, BootLoader::Clock::now());
  // The request has already taken effect here, so losing the reply leaves its changes in place.
  if (!lost_()) socket_.Send_To(datagram->from, flash::Encode(reply));
}

}  // namespace qm::sim
