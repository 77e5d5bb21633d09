#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "ui/app_context.h"
#include "ui/dialog_buttons.h"
#include "ui/first_show_dialog.h"
#include "ui/title_area.h"

namespace qm::ui {

// "Open Configuration": lists the project folders and lets the user pick one.
// The dialog only chooses; the main window opens the chosen project after OK.
class TFOpenConf : public FirstShowDialog {
  Q_OBJECT
 public:
  explicit TFOpenConf(AppContext& context, QWidget* parent = nullptr);

  void Set_Lang();

  // The name chosen in the list; empty while nothing is chosen.
  std::string Name_Conf;

  // Built on the first showing (null until then); only the caption exists before.
  TitleArea* Title = nullptr;
  QLabel* L_List = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build() override;
  FieldDialogParts Parts();
  // Rebuilds the list from the project folders and preselects the active project.
  void FormShow();
  void ListBox1Click(int row);

  AppContext& context_;
  std::vector<std::string> names_;  // the project names, row by row, as the file system spells them
};

}  // namespace qm::ui
