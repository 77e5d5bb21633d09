// The updater's reading of the update description.

#include "updater/update_plan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_workspace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Writes small XML update descriptions and an eight-byte firmware file into a temporary workspace,
// has Read_Update_Plan parse them, and checks the resulting plan or the refusal. The first test
// starts from an accepted description and then spoils one value at a time. The second changes the
// firmware on disk after a successful read, to show that the plan keeps its own bytes and that an
// unreadable file is reported through a separate flag. Files must be fully written before each
// read, which the temporary streams ensure by closing at the end of their statement.
TEST(UpdatePlan, ReadsBothListsInOrderAndRefusesWhatCannotBeWritten) {
  test::TempWorkspace workspace;
  const fs::path firmware = workspace.Root() / "fw.sim";
  std::ofstream(firmware) << "firmware";
  const fs::path description = workspace.Root() / "Ethernet_Update.xml";
  // Replaces the whole description on each call. The arguments reach only the connection values
  // and the first operation; the ESP32 part stays fixed and valid, so a refusal can be traced to
  // the value that was altered.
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
  ASSERT_TRUE(updater::Read_Update_Plan(description, plan));
  EXPECT_EQ(plan.boot_port, 2008);
  // The size is asserted, not just expected, because the lines below index both entries and would
  // read out of bounds on a shorter list.
  ASSERT_EQ(plan.operations.size(), 2u);
  EXPECT_EQ(plan.operations[0].target, flash::Target::Main);
  EXPECT_EQ(plan.operations[0].start_address, 0x8000u);
  EXPECT_TRUE(plan.operations[0].read_back);
  EXPECT_EQ(plan.operations[1].target, flash::Target::Esp32);
  // The description says 0x09000, so the extra leading zero must not change the value.
  EXPECT_EQ(plan.operations[1].start_address, 0x9000u);
  EXPECT_TRUE(plan.operations[1].go_to_application_after);

  // Each row departs from the accepted description in one value. With eight bytes of firmware,
  // 0xFFFFFFFE would end at 0x100000006, which 32-bit arithmetic turns into 6, and 0x7FFFFC would
  // end at 0x800004.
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
    // Names the row in a failure message, since every row fails on the same source line.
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
  // Eight bytes from 0x7FFFF8 end exactly at 0x800000, so this accepted case sits right at the
  // limit. The description also leaves out the ESP32 part and both option flags, and still has to
  // be read.
  std::ofstream(description) << "<Ethernet_Update><IP_Address_Dev>127.0.0.1</IP_Address_Dev><Boot_Port>2008"
                                "</Boot_Port><Operations><Operation><Ope_FileName>"
                             << firmware.string()
                             << "</Ope_FileName><Ope_Start_Address>0x7FFFF8</Ope_Start_Address></Operation>"
                                "</Operations></Ethernet_Update>";
  updater::UpdatePlan plan;
  ASSERT_TRUE(updater::Read_Update_Plan(description, plan));
  std::ofstream(firmware, std::ios::trunc) << std::string(4096, 'X');
  ASSERT_EQ(plan.operations.size(), 1u);
  const std::vector<std::uint8_t> expected = {'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e'};
  EXPECT_EQ(plan.operations[0].bytes, expected);
  // From the same start, the 4096 bytes now on disk would end at 0x800FF8, so passing here depends
  // on checking the stored bytes.
  EXPECT_TRUE(updater::Check_Plan(plan));

  // The larger file is refused when read afresh; a regular file that cannot be read is told
  // apart from a wrong description.
  EXPECT_FALSE(updater::Read_Update_Plan(description, plan));
  EXPECT_FALSE(plan.file_unreadable);
  // Puts back the content that fits, leaving the permissions as the only possible cause of a
  // refusal.
  std::ofstream(firmware, std::ios::trunc) << "firmware";
  ::chmod(firmware.c_str(), 0);
  const bool can_read_anyway = ::access(firmware.c_str(), R_OK) == 0;  // root reads every file
  const Status unreadable = updater::Read_Update_Plan(description, plan);
  EXPECT_EQ(unreadable.ok(), can_read_anyway);
  EXPECT_EQ(plan.file_unreadable, !can_read_anyway);
}

}  // namespace
}  // namespace qm
