#pragma once

#include "ui/message_boxes.h"

namespace qm::ui {

// The message boxes of the program, over QMessageBox, modal to the active window.
class QtMessageBoxes final : public MessageBoxes {
 public:
  void Error(const std::string& text) override;
  void Warning(const std::string& text) override;
  bool Ask_Yes_No(const std::string& text, Answer safe) override;
  bool Ask_Over_List(const ListQuestion& question) override;
};

}  // namespace qm::ui
