// Every ICMP datagram on the machine may reach a raw socket: any bytes must be sorted
// without a crash, and whatever counts as the answer must be an echo reply carrying the
// outstanding sequence number and our payload.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/platform/icmp_echo_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool raw = (data[0] & 1) != 0;
  const std::span<const std::uint8_t> datagram(data + 1, size - 1);
  qm::EchoExpectation expected;
  expected.target = 0x0100007F;
  expected.identifier = 0x1234;
  expected.check_identifier = raw;
  expected.sequence = 7;
  expected.payload = "Quillmere";
  const std::span<const std::uint8_t> icmp = qm::Icmp_Message(datagram, raw);
  if (!icmp.empty() &&
      (icmp.data() < datagram.data() || icmp.data() + icmp.size() > datagram.data() + datagram.size())) {
    std::abort();
  }
  if (!qm::Is_Expected_Echo_Reply(icmp, expected.target, expected)) return 0;
  const std::size_t header = 8;
  if (icmp.size() != header + expected.payload.size() || icmp[0] != 0 ||
      std::memcmp(icmp.data() + header, expected.payload.data(), expected.payload.size()) != 0) {
    std::abort();
  }
  return 0;
}
