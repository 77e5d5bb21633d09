#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/app_context.h"
#include "ui/dialog_buttons.h"
#include "ui/first_show_dialog.h"
#include "ui/title_area.h"

namespace qm::ui {

// "Create New Configuration": asks for the name of a new project. On OK the project
// folder and its bin folder exist and the project is the active one.
class TFNew_Project : public FirstShowDialog {
  Q_OBJECT
 public:
  explicit TFNew_Project(AppContext& context, QWidget* parent = nullptr);

  void Set_Lang();

  // Creates the project named by the field (also run by Enter in the field); a
  // refused name is reported and the dialog stays open with the name unchanged.
  void Btn_OKClick();

  // Built on the first showing (null until then); only the caption exists before.
  TitleArea* Title = nullptr;
  QLabel* L_New_Proj = nullptr;
  QLineEdit* E_New_Proj = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build() override;
  FieldDialogParts Parts();
  void FormShow();

  AppContext& context_;
};

}  // namespace qm::ui
