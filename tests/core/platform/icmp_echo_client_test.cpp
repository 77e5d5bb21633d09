/*
 * Checks the ICMP echo code from the bytes of a packet up to a live exchange with the loopback
 * address. Replies are made out of the requests that Build_Echo_Request yields, so the test that
 * checks such a request byte by byte underpins those on the reply filter. The filter tests hand
 * made-up messages to Is_Expected_Echo_Reply and Icmp_Message and need no network. The last two
 * tests go through IcmpEchoClient itself, and the loopback one skips itself where the system
 * refuses an ICMP socket.
 */
#include "core/platform/icmp_echo_client.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

std::uint32_t Address(const char* dotted) { return ::inet_addr(dotted); }

// An echo reply as the host would send it: the request with type 0 and a fresh checksum.
std::vector<std::uint8_t> Reply_To(std::uint16_t identifier, std::uint16_t sequence, const std::string& payload) {
  std::vector<std::uint8_t> request = Build_Echo_Request(identifier, sequence, payload);
  request[0] = 0;
  // Type 8 -> 0 lowers the first word by 0x0800; the ones' complement checksum rises by as much.
  std::uint32_t checksum = static_cast<std::uint32_t>(request[2] << 8 | request[3]) + 0x0800;
  // The carry out of the top goes back in at the bottom: 0xF900 becomes 0x10100 above and folds to
  // 0x0101. One fold is enough, as the sum is at most 0x107FF.
  checksum = (checksum & 0xFFFF) + (checksum >> 16);
  request[2] = static_cast<std::uint8_t>(checksum >> 8);
  request[3] = static_cast<std::uint8_t>(checksum);
  return request;
}

std::vector<std::uint8_t> With_Ip_Header(const std::vector<std::uint8_t>& icmp, std::uint8_t protocol = 1) {
  std::vector<std::uint8_t> datagram(20 + icmp.size(), 0);
  // Version 4 and a header length of 5 words of 4 bytes, which are the 20 bytes put before the
  // message. Byte 9 is the protocol, 1 for ICMP; the other header fields stay zero.
  datagram[0] = 0x45;
  datagram[9] = protocol;
  std::copy(icmp.begin(), icmp.end(), datagram.begin() + 20);
  return datagram;
}

TEST(EchoRequest, CarriesIdentifierSequencePayloadAndAValidChecksum) {
  const std::vector<std::uint8_t> packet = Build_Echo_Request(0x1234, 0x0102, "127.0.0.1");
  // The 9 characters of the payload make the length odd, so the checksum has to cover a last byte
  // that has no partner.
  ASSERT_EQ(packet.size(), 8u + 9u);
  EXPECT_EQ(packet[0], 8);
  EXPECT_EQ(packet[1], 0);
  EXPECT_EQ(packet[4], 0x12);
  EXPECT_EQ(packet[5], 0x34);
  EXPECT_EQ(packet[6], 0x01);
  EXPECT_EQ(packet[7], 0x02);
  EXPECT_EQ(std::string(packet.begin() + 8, packet.end()), "127.0.0.1");
  // Summing every word including the checksum gives 0xFFFF.
  std::uint32_t sum = 0;
  for (size_t i = 0; i + 1 < packet.size(); i += 2) sum += static_cast<std::uint32_t>(packet[i] << 8 | packet[i + 1]);
  // The odd byte counts as the high half of a word filled up with zero: the final "1" (0x31) adds
  // 0x3100.
  sum += static_cast<std::uint32_t>(packet.back()) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  EXPECT_EQ(sum, 0xFFFFu);
}

TEST(EchoReplyFilter, OnlyTheAnswerToTheOutstandingRequestCounts) {
  const std::string payload = "127.0.0.1";
  // The two differ in the flag for a raw socket alone. On a raw socket the identifier has to
  // match, as replies to other programs arrive there too; on a datagram socket another identifier
  // is accepted.
  const EchoExpectation raw{Address("127.0.0.1"), 0x4242, true, 7, payload};
  const EchoExpectation datagram{Address("127.0.0.1"), 0x4242, false, 7, payload};
  std::vector<std::uint8_t> bad_checksum = Reply_To(0x4242, 7, payload);
  bad_checksum[3] ^= 0x01;
  std::vector<std::uint8_t> other_code = Reply_To(0x4242, 7, payload);
  other_code[1] = 1;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> icmp;
    const char* source;
    bool counts_on_raw;
    bool counts_on_datagram;
  };
  // The cut payload is a prefix of the expected one, so payloads have to agree in length as well.
  // The four bytes of the truncated header add up to 0xFFFF, so their checksum holds and it is
  // their length that has to rule them out.
  const std::vector<Case> cases = {
      {"our reply", Reply_To(0x4242, 7, payload), "127.0.0.1", true, true},
      {"another program's reply", Reply_To(0x1111, 7, payload), "127.0.0.1", false, true},
      {"our own request seen on loopback", Build_Echo_Request(0x4242, 7, payload), "127.0.0.1", false, false},
      {"a reply from another address", Reply_To(0x4242, 7, payload), "127.0.0.2", false, false},
      {"a stale sequence number", Reply_To(0x4242, 6, payload), "127.0.0.1", false, false},
      {"another payload", Reply_To(0x4242, 7, "127.0.0.2"), "127.0.0.1", false, false},
      {"a cut payload", Reply_To(0x4242, 7, "127.0.0."), "127.0.0.1", false, false},
      {"a broken checksum", bad_checksum, "127.0.0.1", false, false},
      {"a code other than 0", other_code, "127.0.0.1", false, false},
      {"a truncated header", {0, 0, 0xFF, 0xFF}, "127.0.0.1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Is_Expected_Echo_Reply(c.icmp, Address(c.source), raw), c.counts_on_raw);
    EXPECT_EQ(Is_Expected_Echo_Reply(c.icmp, Address(c.source), datagram), c.counts_on_datagram);
  }
}

TEST(EchoReplyFilter, RawDatagramsAreUnwrappedFromTheirIpHeader) {
  const std::vector<std::uint8_t> reply = Reply_To(1, 1, "x");
  const std::vector<std::uint8_t> datagram = With_Ip_Header(reply);
  const auto icmp = Icmp_Message(datagram, true);
  EXPECT_EQ(std::vector<std::uint8_t>(icmp.begin(), icmp.end()), reply);
  EXPECT_EQ(Icmp_Message(reply, false).size(), reply.size()) << "a datagram socket delivers no IP header";

  EXPECT_TRUE(Icmp_Message(With_Ip_Header(reply, 17), true).empty()) << "not ICMP";
  std::vector<std::uint8_t> long_header = datagram;
  long_header[0] = 0x4F;  // claims 60 bytes of header in a 29-byte datagram
  EXPECT_TRUE(Icmp_Message(long_header, true).empty());
  std::vector<std::uint8_t> short_header = datagram;
  // A length of 4 words is 16 bytes, less than the 20 that an IPv4 header has at least.
  short_header[0] = 0x44;
  EXPECT_TRUE(Icmp_Message(short_header, true).empty());
  // The first byte claims an ordinary 20-byte header, but the datagram ends after 10.
  EXPECT_TRUE(Icmp_Message(std::vector<std::uint8_t>(10, 0x45), true).empty());
}

TEST(IcmpEchoClient, LoopbackAnswers) {
  IcmpEchoClient client;
  // The second round shows that a client can be used again after an answer.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const EchoResult result = client.Echo("127.0.0.1", "127.0.0.1", 2000);
    // An error with a reason is taken as a refused socket and skips the test; an error without one
    // goes on to the expectations and fails there.
    if (result.kind == EchoResult::Kind::Error && !result.reason.empty()) {
      GTEST_SKIP() << "this system permits no ICMP socket for this user (neither net.ipv4.ping_group_range nor "
                      "a raw socket): "
                   << result.reason;
    }
    EXPECT_EQ(result.kind, EchoResult::Kind::Reply);
    EXPECT_EQ(result.bytes, 9);
  }
}

// Texts that are no address and no possible host name end the attempt with an error
// before any socket or name server is involved.
TEST(IcmpEchoClient, MistypedAddressesAreNotLookedUp) {
  IcmpEchoClient client;
  for (const char* host : {"192..2.205", "192.168.2.256", "1.2.3.4.5", "", ".", "-a.b", "a b", "a_b.c"}) {
    const EchoResult result = client.Echo(host, host, 400);
    EXPECT_EQ(result.kind, EchoResult::Kind::Error) << host;
    // The empty reason tells a mistyped address apart from a refused socket, for which the
    // loopback test expects a reason.
    EXPECT_TRUE(result.reason.empty()) << host;
  }
}

}  // namespace
}  // namespace qm
