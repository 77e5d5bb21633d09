#pragma once

#include <cstdint>

namespace qm {

// The windows' side of a running device update: serviced in every pause of the check and of
// the wait for the updater, and told what is going on. Without windows every call does nothing
// and the check is never stopped.
class UpdateProgress {
 public:
  virtual ~UpdateProgress() = default;
  // An echo attempt of the reachability check starts; attempts count from 1.
  virtual void Attempt_Started(int attempt) = 0;
  // A pause of the reachability check; false stops the check there (the user cancelled it).
  virtual bool Check_Pause() = 0;
  // A pause of the wait for the updater, `elapsed_ms` after its start.
  virtual void Updater_Pause(std::int64_t elapsed_ms) = 0;
};

// The progress of an update that has no windows to service.
class NoUpdateProgress final : public UpdateProgress {
 public:
  void Attempt_Started(int) override {}
  bool Check_Pause() override { return true; }
  void Updater_Pause(std::int64_t) override {}
};

}  // namespace qm
