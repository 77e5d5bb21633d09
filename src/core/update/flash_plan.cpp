/*
 * Checks a list of planned flash writes in two passes. The first tests each write's end against
 * the flash size, in the order given; the second sorts pointers to the non-empty writes, leaving
 * the caller's list as it is, and compares neighbours. The first fault found ends the check, and
 * the helpers word its message.
 */
#include "core/update/flash_plan.h"

#include <algorithm>
#include <vector>

#include "core/base/number_text.h"

namespace qm {
namespace {

const char* Flash_Name(bool esp32) { return esp32 ? "ESP32" : "main"; }

std::string Hex(std::uintmax_t value) { return "0x" + text::Hex_Text(value); }

std::string Describe(const PlannedWrite& write) {
  return write.file + " (" + text::Whole_Text(write.size) + " bytes at " + Hex(write.start_address) + ")";
}

// The sum is taken in uintmax_t, so a large size cannot wrap it at 32 bits.
std::uintmax_t End_Of(const PlannedWrite& write) { return write.start_address + write.size; }

}  // namespace

Status Check_Flash_Plan(std::span<const PlannedWrite> writes) {
  for (const PlannedWrite& write : writes) {
    if (End_Of(write) > kFlashSize) {
      return Status::Failed(Describe(write) + " ends past the end of the " + Flash_Name(write.esp32) + " flash at " +
                            Hex(kFlashSize));
    }
  }
  // Sorted by flash and start, each write only needs comparing with the one before it.
  std::vector<const PlannedWrite*> sorted;
  for (const PlannedWrite& write : writes) {
    // An empty write covers no byte and cannot overlap another.
    if (write.size > 0) sorted.push_back(&write);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const PlannedWrite* a, const PlannedWrite* b) {
    return a->esp32 != b->esp32 ? b->esp32 : a->start_address < b->start_address;
  });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const PlannedWrite& before = *sorted[i - 1];
    const PlannedWrite& after = *sorted[i];
    // Touching writes pass: 0x1000 bytes at 0x8000 end at 0x9000, where the next may start.
    if (before.esp32 == after.esp32 && End_Of(before) > after.start_address) {
      return Status::Failed(Describe(before) + " overlaps " + Describe(after) + " in the " + Flash_Name(after.esp32) +
                            " flash");
    }
  }
  return Status::Ok();
}

}  // namespace qm
