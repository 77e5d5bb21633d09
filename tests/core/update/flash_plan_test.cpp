// The check that no write of an update leaves its flash or overwrites another.

#include "core/update/flash_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

// Names for the first field of PlannedWrite, so that a row shows which flash it writes to.
constexpr bool kMain = false;
constexpr bool kEsp32 = true;

TEST(FlashPlan, RefusesWritesThatLeaveTheirFlashOrOverlapNamingTheOperations) {
  // Covers 0x66000 up to but not including 0x68900. Firmware of 0x5E000 bytes from 0x8000 ends
  // right at its start and is accepted; one byte more shares address 0x66000 and is refused.
  const PlannedWrite bank{kMain, "bank.bin", 0x66000, 10496};
  // Fields are flash, name, address and size. An empty file covers no byte, so it may lie inside
  // another write. The start 0xFFFFFFFF plus one byte would wrap to 0 in 32-bit arithmetic and
  // seem to fit, yet it must be refused.
  const struct {
    const char* what;
    std::vector<PlannedWrite> writes;
    std::vector<std::string> named;  // empty: the plan is sound
  } cases[] = {
      {"the update's own layout",
       {{kMain, "fw.sim", 0x8000, 0x66000 - 0x8000},
        bank,
        {kMain, "web.bin", 0xC0000, 40000},
        {kEsp32, "esp.sim", 0x110000, 80000},
        {kEsp32, "bank1.bin", 0x9000, 2048}},
       {}},
      {"firmware one byte into the configuration",
       {{kMain, "fw.sim", 0x8000, 0x66000 - 0x8000 + 1}, bank},
       {"fw.sim", "bank.bin"}},
      {"overlap listed the other way round", {bank, {kMain, "fw.sim", 0x8000, 0x70000}}, {"fw.sim", "bank.bin"}},
      {"overlap in the ESP32 list",
       {{kEsp32, "a.bin", 0x9000, 0x1000}, {kEsp32, "b.bin", 0x9FFF, 1}},
       {"a.bin", "b.bin"}},
      {"a long write over two later ones",
       {{kMain, "long.bin", 0x1000, 0x10000}, {kMain, "x.bin", 0x2000, 16}, {kMain, "y.bin", 0x3000, 16}},
       {"long.bin", "x.bin"}},
      {"the same addresses in the two flashes",
       {{kMain, "a.bin", 0x9000, 0x1000}, {kEsp32, "b.bin", 0x9000, 0x1000}},
       {}},
      {"a write that ends at the flash's end", {{kEsp32, "end.bin", kFlashSize - 16, 16}}, {}},
      {"a write past the flash's end", {{kEsp32, "end.bin", kFlashSize - 16, 17}}, {"end.bin", "ESP32"}},
      {"a write that starts past the end", {{kMain, "far.bin", 0xFFFFFFFF, 1}}, {"far.bin", "main"}},
      {"an empty file inside another", {{kMain, "a.bin", 0x1000, 0x1000}, {kMain, "empty.bin", 0x1800, 0}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Status checked = Check_Flash_Plan(c.writes);
    EXPECT_EQ(checked.ok(), c.named.empty()) << checked.message();
    // Looks for each name on its own, so the order in the message is free; a sound plan has no
    // names to look for.
    for (const std::string& name : c.named) EXPECT_THAT(checked.message(), testing::HasSubstr(name));
  }
}

}  // namespace
}  // namespace qm
