#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace qm {

// Monotonic time in microseconds, and sleeping; tests run timing rules on a fake.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t Now_Us() = 0;
  virtual void Sleep_Us(std::int64_t duration_us) = 0;
};

class SteadyClock final : public Clock {
 public:
  std::int64_t Now_Us() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Sleep_Us(std::int64_t duration_us) override {
    std::this_thread::sleep_for(std::chrono::microseconds(duration_us));
  }
};

}  // namespace qm
