#pragma once

#include <QDialog>

#include "ui/app_context.h"

namespace qm::ui {

// Placeholder window until it is built; keeps the agreed interface.
class TFBoot : public QDialog {
  Q_OBJECT
 public:
  explicit TFBoot(AppContext& context, QWidget* parent = nullptr);
  void Set_Lang();
  int Form_Type = 1;

 private:
  AppContext& context_;
};

}  // namespace qm::ui
