#include "ui/address_boxes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>

#include "core/update/device_address.h"

namespace qm::ui {
namespace {

// Digits only and never more than 255: a text past it is refused as it is typed (a
// QIntValidator would let "999" stand as an intermediate text).
class ByteValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    if (input.size() > 3) return Invalid;
    for (QChar c : input) {
      if (c < '0' || c > '9') return Invalid;
    }
    if (input.isEmpty()) return Intermediate;
    return input.toInt() <= 255 ? Acceptable : Invalid;
  }
};

}  // namespace

AddressBoxes::AddressBoxes(const std::array<QLineEdit*, 4>& boxes, QObject* parent) : QObject(parent), boxes_(boxes) {
  for (QLineEdit* box : boxes_) {
    box->setValidator(new ByteValidator(box));
    box->setMaxLength(3);
    box->installEventFilter(this);
  }
}

// Only the paste key is looked at; a text that is not a whole address is pasted into
// the one box, where the validator keeps what it may take.
bool AddressBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
    return Paste_Address(QGuiApplication::clipboard()->text());
  }
  return QObject::eventFilter(watched, event);
}

bool AddressBoxes::Paste_Address(const QString& text) {
  std::array<std::string, 4> parts;
  if (!Split_IP_Address(text.toStdString(), parts)) return false;
  for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setText(QString::fromStdString(parts[i]));
  boxes_[3]->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace qm::ui
