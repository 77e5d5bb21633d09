#pragma once

#include <QDialog>

namespace qm::ui {

// A dialog that builds its controls just before it is first shown, by show(), exec()
// or open() alike. The program creates every dialog at start, and most runs open few
// of them: the controls, their layouts and their fonts are then never paid for.
// Before the first showing the dialog has only its caption.
class FirstShowDialog : public QDialog {
 public:
  using QDialog::QDialog;

  void setVisible(bool visible) override {
    if (visible && !built_) {
      built_ = true;
      Build();
    }
    QDialog::setVisible(visible);
  }

 protected:
  bool Built() const { return built_; }
  // Creates the controls and gives them the texts of the moment.
  virtual void Build() = 0;

 private:
  bool built_ = false;
};

}  // namespace qm::ui
