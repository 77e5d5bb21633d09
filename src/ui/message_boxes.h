#pragma once

#include <string>

namespace qm::ui {

// The modal message boxes of the windows; tests read what was shown and answer.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void Error(const std::string& text) = 0;       // error box, one OK button
  virtual void Warning(const std::string& text) = 0;     // warning box, one OK button
  virtual bool Ask_Yes_No(const std::string& text) = 0;  // confirmation; true on Yes
};

}  // namespace qm::ui
