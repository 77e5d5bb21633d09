// The simulated boot loader.

#include "sim/boot_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/update/flash_plan.h"
#include "flash/udp_link.h"
#include "support/flash_packets.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using flash::Packet;

// Drives the boot loader through direct calls to Handle, with no socket: the sender's endpoint,
// the session and the time are all arguments the tests choose.
class BootLoaderTest : public ::testing::Test {
 protected:
  using Clock = sim::BootLoader::Clock;
  // The flash files are opened here, after the loader member has already been built with them.
  BootLoaderTest() {
    EXPECT_TRUE(main_flash.Open(workspace.Root() / "main.bin"));
    EXPECT_TRUE(esp32_flash.Open(workspace.Root() / "esp32.bin"));
  }
  test::TempWorkspace workspace;
  sim::FlashFile main_flash, esp32_flash;
  std::vector<std::string> log;
  // Declared after the two flashes and the log it uses: members are built in this order and
  // destroyed in reverse.
  sim::BootLoader loader{main_flash, esp32_flash, [this](const std::string& line) { log.push_back(line); }};
  const sockaddr_in updater = *flash::Ipv4_Endpoint("127.0.0.1", 40000);
  // Stands still until a test moves it, so idle time never depends on how fast the test runs.
  Clock::time_point now = Clock::now();

  // Takes the request by value to stamp the session into its own copy; a session given in the
  // packet is overwritten.
  Packet Handle(Packet request, const sockaddr_in& from, std::uint64_t session = 7) {
    request.session = session;
    return loader.Handle(request, from, now);
  }
  Packet Handle(const Packet& request) { return Handle(request, updater); }
};

TEST_F(BootLoaderTest, WritesReadsAndRefusesWhatLeavesTheFlash) {
  ASSERT_EQ(Handle(test::Flash_Request(flash::Type::EnterBootLoader, 0, 0)).window, sim::BootLoader::kWindow);
  EXPECT_EQ(fs::file_size(workspace.Root() / "main.bin"), kFlashSize);
  // Covers 0x309FFE to 0x30A001, the place where the write below will land.
  Packet reply = Handle(test::Flash_Request(flash::Type::Read, 0x309FFE, 4));
  EXPECT_EQ(reply.data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})) << "a new flash is erased";

  reply = Handle(test::Flash_Request(flash::Type::Write, 0x30A000, 2, {0xAB, 0xCD}));
  EXPECT_EQ(reply.type, 0x81);
  EXPECT_EQ(reply.status, flash::Result::Done);
  EXPECT_EQ(reply.sequence, 0x01020304u);
  // Starts one byte before the two written and ends one after, so a write that is shifted or too
  // long shows up in the 0xFF at either end.
  reply = Handle(test::Flash_Request(flash::Type::Read, 0x309FFF, 4));
  EXPECT_EQ(reply.data, (std::vector<std::uint8_t>{0xFF, 0xAB, 0xCD, 0xFF}));
  EXPECT_TRUE(flash::Decode(flash::Encode(reply))) << "a read reply is well formed";

  // The write starts on the last byte and runs one past the end. The read's address plus its size
  // wraps round to 1 in 32 bits, so a check of that sum alone would let it through.
  for (const Packet& outside :
       {test::Flash_Request(flash::Type::Write, kFlashSize - 1, 2, {1, 2}), test::Flash_Request(flash::Type::Read, 0xFFFFFFFF, 2)}) {
    EXPECT_EQ(Handle(outside).status, flash::Result::OutsideFlash);
  }
  Handle(test::Flash_Request(flash::Type::GoToApplication, 0, 0));
  // Exactly two lines: the reads, the write and the refused requests add nothing to the log.
  EXPECT_EQ(log, (std::vector<std::string>{"boot loader entered", "go to application: ESP32"}));
}

TEST_F(BootLoaderTest, OnlyTheUpdaterThatEnteredTheBootLoaderIsServed) {
  const Packet write = test::Flash_Request(flash::Type::Write, 0x1000, 2, {1, 2});
  EXPECT_EQ(Handle(write).status, flash::Result::Busy) << "outside the boot loader nothing is written";
  ASSERT_EQ(Handle(test::Flash_Request(flash::Type::EnterBootLoader, 0, 0)).status, flash::Result::Done);

  const sockaddr_in other_port = *flash::Ipv4_Endpoint("127.0.0.1", 40001);
  const sockaddr_in other_host = *flash::Ipv4_Endpoint("127.0.0.9", 40000);
  // 0xEE differs from an erased byte, so the holder's read further down would reveal a refused
  // write that reached the flash all the same.
  const Packet forged = test::Flash_Request(flash::Type::Write, 0x1000, 2, {0xEE, 0xEE});
  EXPECT_EQ(Handle(forged, updater, 8).status, flash::Result::Busy) << "another session";
  EXPECT_EQ(Handle(forged, other_port).status, flash::Result::Busy) << "the session from another port";
  EXPECT_EQ(Handle(forged, other_host).status, flash::Result::Busy) << "the session from another host";
  // Entering and leaving are refused to others as well; otherwise another host could take over or
  // end the hold.
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::EnterBootLoader, 0, 0), other_host, 8).status, flash::Result::Busy);
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::GoToApplication, 0, 0), other_host, 8).status, flash::Result::Busy);
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::Read, 0x1000, 2)).data, (std::vector<std::uint8_t>{0xFF, 0xFF}));

  // Going to the application ends the hold; a resend of that request is answered again.
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::GoToApplication, 0, 0)).status, flash::Result::Done);
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::GoToApplication, 0, 0)).status, flash::Result::Done);
  // The same session and endpoint as the former holder, yet refused: the right to write ended with
  // the hold.
  EXPECT_EQ(Handle(write).status, flash::Result::Busy);
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::EnterBootLoader, 0, 0), other_host, 8).status, flash::Result::Done);

  // A holder that falls silent gives way to the next.
  now += sim::BootLoader::kIdleRelease;
  // The other host has held the loader since the unchanged earlier time, so exactly kIdleRelease
  // of silence is enough for a takeover; its own write is then refused.
  EXPECT_EQ(Handle(test::Flash_Request(flash::Type::EnterBootLoader, 0, 0)).status, flash::Result::Done);
  EXPECT_EQ(Handle(forged, other_host, 8).status, flash::Result::Busy);
}

TEST_F(BootLoaderTest, FlashFileOfAnotherSizeIsRefused) {
  const fs::path path = workspace.Root() / "short.bin";
  // The temporary stream closes at the end of this statement, so the three bytes are on disk
  // before Open looks at the file.
  std::ofstream(path) << "abc";
  sim::FlashFile flash;
  EXPECT_FALSE(flash.Open(path));
  EXPECT_EQ(fs::file_size(path), 3u) << "an existing file is never overwritten";
}

}  // namespace
}  // namespace qm
