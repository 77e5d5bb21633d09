#pragma once

#include <QLineEdit>
#include <QObject>
#include <array>

namespace qm::ui {

// The four boxes of a dotted address: each takes digits only, up to 255, and a dotted
// address pasted into any of them fills all four. The object lives with the boxes'
// window (its parent).
class AddressBoxes final : public QObject {
 public:
  AddressBoxes(const std::array<QLineEdit*, 4>& boxes, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when `text` is a dotted address and went into the four boxes.
  bool Paste_Address(const QString& text);

  std::array<QLineEdit*, 4> boxes_;
};

}  // namespace qm::ui
