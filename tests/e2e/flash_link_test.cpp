// The flash protocol shared by the updater and the simulator, the updater's reading of the
// description, and the simulated boot loader.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "sim/boot_loader.h"
#include "support/temp_workspace.h"
#include "flash/flash_protocol.h"
#include "flash/udp_link.h"
#include "updater/update_plan.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using flash::Packet;

// Every packet is aimed at the ESP32 flash, so the tests below read and write that flash and not
// the main one. The length is given apart from the data because a read request states a length but
// carries no bytes, and because a test may need the two to disagree.
Packet Request(flash::Type type, std::uint32_t address, std::uint16_t length, std::vector<std::uint8_t> data = {}) {
  Packet packet;
  packet.type = static_cast<std::uint8_t>(type);
  packet.target = flash::Target::Esp32;
  // Four different bytes, so that a swapped byte order shows in the encoded packet.
  packet.sequence = 0x01020304;
  packet.address = address;
  packet.length = length;
  packet.data = std::move(data);
  return packet;
}

TEST(FlashProtocol, PacketsSurviveEncodingAndMalformedOnesAreRefused) {
  const Packet write = Request(flash::Type::Write, 0x110000, 3, {1, 2, 3});
  const std::vector<std::uint8_t> bytes = flash::Encode(write);
  ASSERT_EQ(bytes.size(), flash::kHeaderSize + 3);
  EXPECT_EQ(bytes[6], 0x04) << "little-endian sequence";
  // The address 0x110000 is laid down as 00 00 11 00 from byte 10, which puts its only non-zero
  // byte at 12.
  EXPECT_EQ(bytes[12], 0x11) << "little-endian address";
  const auto decoded = flash::Decode(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->sequence, write.sequence);
  EXPECT_EQ(decoded->address, write.address);
  EXPECT_EQ(decoded->target, flash::Target::Esp32);
  EXPECT_EQ(decoded->data, write.data);

  // Each call alters one byte of a fresh copy of the valid packet, so a refusal can only come from
  // that byte.
  const auto broken = [&bytes](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> copy = bytes;
    copy[at] = value;
    return copy;
  };
  // The cut at 10 bytes ends right after the sequence number. In the last case length and data
  // agree at 2000, so only the limit on a chunk can refuse it.
  const std::vector<std::vector<std::uint8_t>> refused = {
      {},
      std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10),  // short header
      std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),     // data shorter than its length
      broken(0, 'X'),                                                // magic
      broken(2, 0x04),                                               // unknown type
      broken(3, 2),                                                  // unknown target
      broken(4, 9),                                                  // unknown status
      flash::Encode(Request(flash::Type::Read, 0, 16, {1})),         // a read request carries no data
      flash::Encode(Request(flash::Type::Write, 0, 2000, std::vector<std::uint8_t>(2000))),  // above one chunk
  };
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_FALSE(flash::Decode(refused[i])) << "case " << i;
}

// Drives the loader by direct calls, without a socket or a real clock. The order of the members
// matters: they are destroyed in reverse, so the loader goes before the log and the flash files it
// was given, and the workspace folder goes last.
class BootLoaderTest : public ::testing::Test {
 protected:
  using Clock = sim::BootLoader::Clock;
  BootLoaderTest() {
    // Open returns a value that is true on failure, hence EXPECT_FALSE for success. This body runs
    // after the member initialisers, so the loader already exists when the files are opened.
    EXPECT_FALSE(main_flash.Open(workspace.Root() / "main.bin"));
    EXPECT_FALSE(esp32_flash.Open(workspace.Root() / "esp32.bin"));
  }
  test::TempWorkspace workspace;
  sim::FlashFile main_flash, esp32_flash;
  std::vector<std::string> log;
  // The callback writes into log through this, so log has to be declared above the loader.
  sim::BootLoader loader{main_flash, esp32_flash, [this](const std::string& line) { log.push_back(line); }};
  const sockaddr_in updater = *flash::Ipv4_Endpoint("127.0.0.1", 40000);
  // Time stands still unless a test moves it, which lets the idle release be tested without
  // sleeping.
  Clock::time_point now = Clock::now();

  // Takes the request by value and stamps the session on the copy, so one packet can be sent again
  // under several sessions.
  Packet Handle(Packet request, const sockaddr_in& from, std::uint64_t session = 7) {
    request.session = session;
    return loader.Handle(request, from, now);
  }
  // An overload and not a default argument, since a default argument cannot name the non-static
  // member updater.
  Packet Handle(const Packet& request) { return Handle(request, updater); }
};

TEST_F(BootLoaderTest, WritesReadsAndRefusesWhatLeavesTheFlash) {
  // Entering comes first: without it the requests below would be answered Busy.
  ASSERT_EQ(Handle(Request(flash::Type::EnterBootLoader, 0, 0)).window, sim::BootLoader::kWindow);
  EXPECT_EQ(fs::file_size(workspace.Root() / "main.bin"), kFlashSize);
  // Covers 0x309FFE to 0x30A001, so it includes the two bytes that are written next and shows them
  // erased beforehand.
  Packet reply = Handle(Request(flash::Type::Read, 0x309FFE, 4));
  EXPECT_EQ(reply.data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})) << "a new flash is erased";

  reply = Handle(Request(flash::Type::Write, 0x30A000, 2, {0xAB, 0xCD}));
  // A reply repeats the type of its request with the reply bit set.
  EXPECT_EQ(reply.type, 0x81);
  EXPECT_EQ(reply.status, flash::Result::Done);
  EXPECT_EQ(reply.sequence, 0x01020304u);
  // Starts one byte before the write and ends one byte after it: the 0xFF on either side shows
  // that the neighbours were left alone.
  reply = Handle(Request(flash::Type::Read, 0x309FFF, 4));
  EXPECT_EQ(reply.data, (std::vector<std::uint8_t>{0xFF, 0xAB, 0xCD, 0xFF}));
  // A read request with data is refused by Decode, so the rule on data has to differ between
  // requests and replies.
  EXPECT_TRUE(flash::Decode(flash::Encode(reply))) << "a read reply is well formed";

  // The write has its first byte on the last address of the flash and its second beyond it. For
  // the read, 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so an end computed in that width would seem to
  // lie inside.
  for (const Packet& outside :
       {Request(flash::Type::Write, kFlashSize - 1, 2, {1, 2}), Request(flash::Type::Read, 0xFFFFFFFF, 2)}) {
    EXPECT_EQ(Handle(outside).status, flash::Result::OutsideFlash);
  }
  Handle(Request(flash::Type::GoToApplication, 0, 0));
  // The whole log is compared, so reads, writes and refusals must add no line of their own.
  EXPECT_EQ(log, (std::vector<std::string>{"boot loader entered", "go to application: ESP32"}));
}

TEST_F(BootLoaderTest, OnlyTheUpdaterThatEnteredTheBootLoaderIsServed) {
  const Packet write = Request(flash::Type::Write, 0x1000, 2, {1, 2});
  EXPECT_EQ(Handle(write).status, flash::Result::Busy) << "outside the boot loader nothing is written";
  ASSERT_EQ(Handle(Request(flash::Type::EnterBootLoader, 0, 0)).status, flash::Result::Done);

  // Each of these endpoints differs from the updater's in one part only, port or host, so that
  // each part is shown to count.
  const sockaddr_in other_port = *flash::Ipv4_Endpoint("127.0.0.1", 40001);
  const sockaddr_in other_host = *flash::Ipv4_Endpoint("127.0.0.9", 40000);
  const Packet forged = Request(flash::Type::Write, 0x1000, 2, {0xEE, 0xEE});
  EXPECT_EQ(Handle(forged, updater, 8).status, flash::Result::Busy) << "another session";
  EXPECT_EQ(Handle(forged, other_port).status, flash::Result::Busy) << "the session from another port";
  EXPECT_EQ(Handle(forged, other_host).status, flash::Result::Busy) << "the session from another host";
  // While the hold lasts, another sender can neither take it over nor, as the next line checks,
  // end it.
  EXPECT_EQ(Handle(Request(flash::Type::EnterBootLoader, 0, 0), other_host, 8).status, flash::Result::Busy);
  EXPECT_EQ(Handle(Request(flash::Type::GoToApplication, 0, 0), other_host, 8).status, flash::Result::Busy);
  // Still erased: neither the write sent before entering nor any of the forged ones reached the
  // flash.
  EXPECT_EQ(Handle(Request(flash::Type::Read, 0x1000, 2)).data, (std::vector<std::uint8_t>{0xFF, 0xFF}));

  // Going to the application ends the hold; a resend of that request is answered again.
  EXPECT_EQ(Handle(Request(flash::Type::GoToApplication, 0, 0)).status, flash::Result::Done);
  EXPECT_EQ(Handle(Request(flash::Type::GoToApplication, 0, 0)).status, flash::Result::Done);
  // The second Done above did not renew the hold, for the former holder's write is refused again.
  EXPECT_EQ(Handle(write).status, flash::Result::Busy);
  EXPECT_EQ(Handle(Request(flash::Type::EnterBootLoader, 0, 0), other_host, 8).status, flash::Result::Done);

  // A holder that falls silent gives way to the next.
  now += sim::BootLoader::kIdleRelease;
  // A silence of exactly kIdleRelease is enough; the limit itself counts as expired.
  EXPECT_EQ(Handle(Request(flash::Type::EnterBootLoader, 0, 0)).status, flash::Result::Done);
  // The roles are now swapped: other_host with session 8 was the holder until the line above, and
  // is refused like any stranger.
  EXPECT_EQ(Handle(forged, other_host, 8).status, flash::Result::Busy);
}

TEST_F(BootLoaderTest, FlashFileOfAnotherSizeIsRefused) {
  const fs::path path = workspace.Root() / "short.bin";
  // The temporary stream closes at the end of this statement, so the three bytes are on disk
  // before Open looks at the size.
  std::ofstream(path) << "abc";
  sim::FlashFile flash;
  EXPECT_TRUE(flash.Open(path));
  EXPECT_EQ(fs::file_size(path), 3u) << "an existing file is never overwritten";
}

TEST(UpdatePlan, ReadsBothListsInOrderAndRefusesWhatCannotBeWritten) {
  test::TempWorkspace workspace;
  const fs::path firmware = workspace.Root() / "fw.sim";
  std::ofstream(firmware) << "firmware";
  const fs::path description = workspace.Root() / "Ethernet_Update.xml";
  // Only the main operation, the address and the port vary. The ESP32 operation stays valid, so a
  // refusal comes from the varied field. Each call replaces the whole description.
  const auto Write_Description = [&](const std::string& address, const std::string& port, const std::string& file,
                                     const std::string& start) {
    std::ofstream(description) << "<Ethernet_Update><IP_Address_Dev>" << address << "</IP_Address_Dev><Boot_Port>"
                               << port << "</Boot_Port><Operations><Operation><Ope_FileName>" << file
                               << "</Ope_FileName><Ope_Start_Address>" << start
                               << "</Ope_Start_Address><Ope_Read_Back>1</Ope_Read_Back>"
                                  "<Ope_GoToApp_After>0</Ope_GoToApp_After></Operation></Operations><ESP32>"
                                  "<Address_Protection>0x7800</Address_Protection><Operations><Operation>"
                                  "<Ope_FileName>"
                               << firmware.string()
                               << "</Ope_FileName><Ope_Start_Address>0x09000</Ope_Start_Address>"
                                  "<Ope_Read_Back>0</Ope_Read_Back><Ope_GoToApp_After>1</Ope_GoToApp_After>"
                                  "</Operation></Operations></ESP32></Ethernet_Update>";
  };

  updater::UpdatePlan plan;
  Write_Description("127.0.0.1", "2008", firmware.string(), "0x8000");
  // The result is true on success here, the reverse of FlashFile::Open.
  ASSERT_TRUE(updater::Read_Update_Plan(description, plan));
  EXPECT_EQ(plan.boot_port, 2008);
  // The main list comes first and the ESP32 list after it. This is an ASSERT because the lines
  // below index both entries.
  ASSERT_EQ(plan.operations.size(), 2u);
  EXPECT_EQ(plan.operations[0].target, flash::Target::Main);
  EXPECT_EQ(plan.operations[0].start_address, 0x8000u);
  EXPECT_TRUE(plan.operations[0].read_back);
  EXPECT_EQ(plan.operations[1].target, flash::Target::Esp32);
  EXPECT_EQ(plan.operations[1].start_address, 0x9000u);
  EXPECT_TRUE(plan.operations[1].go_to_application_after);

  // The firmware is 8 bytes long. From 0xFFFFFFFE it would end at 0x100000006, which is 6 in 32
  // bits and would look harmless; from 0x7FFFFC it would end at 0x800004, four bytes past the 8
  // MiB flash. A parser that stopped at the G would take 0x80G0 for 0x80, and port 70000 cut to 16
  // bits would become 4464.
  const struct {
    const char* what;
    std::string address, port, file, start;
  } refused[] = {
      {"missing file", "127.0.0.1", "2008", (workspace.Root() / "none.bin").string(), "0x8000"},
      {"unreadable start address", "127.0.0.1", "2008", firmware.string(), "0x80G0"},
      {"start address above 32 bits", "127.0.0.1", "2008", firmware.string(), "0x100000000"},
      {"file that wraps round", "127.0.0.1", "2008", firmware.string(), "0xFFFFFFFE"},
      {"file past the end of the flash", "127.0.0.1", "2008", firmware.string(), "0x7FFFFC"},
      {"a folder to write", "127.0.0.1", "2008", workspace.Root().string(), "0x8000"},
      {"address that is no dotted IPv4", "converter.local", "2008", firmware.string(), "0x8000"},
      {"port out of range", "127.0.0.1", "70000", firmware.string(), "0x8000"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    Write_Description(c.address, c.port, c.file, c.start);
    EXPECT_FALSE(updater::Read_Update_Plan(description, plan));
  }
  fs::remove(description);
  EXPECT_FALSE(updater::Read_Update_Plan(description, plan)) << "no description";
}

// A file replaced after the plan was read (a larger firmware that would now run over its
// neighbours) changes nothing: the plan holds the bytes it was checked on, and they are sent.
TEST(UpdatePlan, EachFileIsReadOnceAndTheCheckedBytesAreTheOnesKept) {
  test::TempWorkspace workspace;
  const fs::path firmware = workspace.Root() / "fw.sim";
  std::ofstream(firmware) << "firmware";
  const fs::path description = workspace.Root() / "Ethernet_Update.xml";
  // 0x7FFFF8 plus 8 bytes is 0x800000, so the file ends exactly at the end of the flash, which is
  // allowed. The description also shows that the read-back and go-to-application fields and the
  // ESP32 section may be left out.
  std::ofstream(description) << "<Ethernet_Update><IP_Address_Dev>127.0.0.1</IP_Address_Dev><Boot_Port>2008"
                                "</Boot_Port><Operations><Operation><Ope_FileName>"
                             << firmware.string()
                             << "</Ope_FileName><Ope_Start_Address>0x7FFFF8</Ope_Start_Address></Operation>"
                                "</Operations></Ethernet_Update>";
  updater::UpdatePlan plan;
  ASSERT_TRUE(updater::Read_Update_Plan(description, plan));
  // At the same address 4096 bytes would end at 0x800FF8, beyond the flash.
  std::ofstream(firmware, std::ios::trunc) << std::string(4096, 'X');
  ASSERT_EQ(plan.operations.size(), 1u);
  const std::vector<std::uint8_t> expected = {'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e'};
  EXPECT_EQ(plan.operations[0].bytes, expected);
  // Passes although the file on disk no longer fits, so the check rests on the bytes held in the
  // plan.
  EXPECT_TRUE(updater::Check_Plan(plan));

  // The larger file is refused when read afresh; a regular file that cannot be read is told
  // apart from a wrong description.
  EXPECT_FALSE(updater::Read_Update_Plan(description, plan));
  // The file could be read and was merely too large, so the flag stays false.
  EXPECT_FALSE(plan.file_unreadable);
  // Puts back the content that fits, so that the missing permission is the only possible cause of
  // a failure below.
  std::ofstream(firmware, std::ios::trunc) << "firmware";
  ::chmod(firmware.c_str(), 0);
  const bool can_read_anyway = ::access(firmware.c_str(), R_OK) == 0;  // root reads every file
  const Status unreadable = updater::Read_Update_Plan(description, plan);
  // Both outcomes are asserted through can_read_anyway, so the test holds for root, where the read
  // succeeds, as well as for an ordinary user.
  EXPECT_EQ(unreadable.ok(), can_read_anyway);
  EXPECT_EQ(plan.file_unreadable, !can_read_anyway);
}

}  // namespace
}  // namespace qm
