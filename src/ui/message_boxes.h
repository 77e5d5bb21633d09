#pragma once

#include <string>
#include <vector>

namespace qm::ui {

// A question under a list of problems: a title, the list (the header texts, then per
// row its cells, the first naming its severity, and whether it is an error), the
// question, and Yes and No.
struct ListQuestion {
  std::string title;
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> row_is_error;  // per row: an error (else a warning)
  std::string question;
  bool default_yes = false;  // the button that Enter presses
};

// The modal message boxes of the windows; tests read what was shown and answer.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void Error(const std::string& text) = 0;       // error box, one OK button
  virtual void Warning(const std::string& text) = 0;     // warning box, one OK button
  virtual bool Ask_Yes_No(const std::string& text) = 0;  // confirmation; true on Yes
  virtual bool Ask_Over_List(const ListQuestion& question) = 0;  // true on Yes
};

}  // namespace qm::ui
