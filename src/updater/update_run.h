#pragma once

#include <cstddef>
#include <string>

#include "updater/flash_client.h"
#include "updater/update_plan.h"

namespace qm::updater {

// Exit codes of the updater.
enum ExitCode {
  kUpdated = 0,           // everything written, and verified where asked
  kDescriptionWrong = 1,  // the description is missing or wrong
  kNoAnswer = 2,          // the device does not answer
  kRefused = 3,           // the device refused a request
  kReadBackDiffers = 4,   // the read-back differs from the file
  kFileUnreadable = 5,    // a file cannot be read
  kNoSocket = 6,          // no UDP socket, or no session from the random source
};

// Follows the run operation by operation; called on the thread that runs the plan.
class UpdateReport {
 public:
  virtual ~UpdateReport() = default;
  virtual void Operation_Started(std::size_t index, const FlashOperation& operation) = 0;
  virtual void Operation_Progress(std::size_t index, std::size_t done, std::size_t total, bool reading_back) = 0;
};

struct UpdateResult {
  int exit_code = kUpdated;
  std::string message;  // what went wrong, or that the update is complete
};

// Runs the operations in order against the plan's device and stops at the first failure.
UpdateResult Run_Plan(const UpdatePlan& plan, UpdateReport& report, const RetryRules& rules = {});

}  // namespace qm::updater
