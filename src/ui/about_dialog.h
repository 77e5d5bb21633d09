#pragma once

#include <QDialog>

#include "ui/app_context.h"

namespace qm::ui {

// Placeholder window until it is built; keeps the agreed interface.
class TFAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFAbout(AppContext& context, QWidget* parent = nullptr);
  void Set_Lang();

 private:
  AppContext& context_;
};

}  // namespace qm::ui
