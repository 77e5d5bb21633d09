#pragma once

#include <string>
#include <vector>

namespace qm::ui {

// The answer of a Yes/No question that Enter gives until the user picks the other:
// No for every question whose Yes loses or overwrites something (discard, overwrite,
// delete, clear references, go on despite errors). Escape always answers No.
enum class Answer { No, Yes };

// A question under a list of problems: a title, the list (the header texts, then per
// row its cells, the first naming its severity, and whether it is an error), the
// question, and Yes and No.
struct ListQuestion {
  std::string title;
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> row_is_error;  // per row: an error (else a warning)
  std::string question;
  Answer safe = Answer::No;  // the button that Enter presses
};

// The modal message boxes of the windows; tests read what was shown and answer.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void Error(const std::string& text) = 0;       // error box, one OK button
  virtual void Warning(const std::string& text) = 0;     // warning box, one OK button
  // A confirmation; true on Yes. `safe` is the default answer.
  virtual bool Ask_Yes_No(const std::string& text, Answer safe) = 0;
  virtual bool Ask_Over_List(const ListQuestion& question) = 0;  // true on Yes
};

}  // namespace qm::ui
